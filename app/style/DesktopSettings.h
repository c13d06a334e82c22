#pragma once

// The desktop's own settings that the kit obeys (GNOME's animation and event-sound
// switches), read by namespace and key; the application reads them through the portal.

#include <QString>
#include <QVariant>

#include <optional>

namespace ostrel {

class DesktopSettings {
public:
    virtual ~DesktopSettings() = default;
    // The value, or nothing when it cannot be read.
    virtual std::optional<QVariant> read(const QString& settingsNamespace, const QString& key) const = 0;
};

// The rules on those values: only a readable Boolean turns a switch off.
bool eventSoundsOn(const DesktopSettings& desktop);      // org.gnome.desktop.sound event-sounds
bool animationsReduced(const DesktopSettings& desktop);  // org.gnome.desktop.interface enable-animations

// Sets the kit's Reduce Motion and Reduce Transparency switches from the desktop: both
// follow GNOME's animation switch, the one setting of the desktop that says either.
void followDesktop(const DesktopSettings& desktop);

}  // namespace ostrel
