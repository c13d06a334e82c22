/*
 * Turns two desktop switches into yes-or-no answers and passes the animation one on to the kit.
 * The switch is read when asked, so a later change needs another call.
 */
#include "app/style/DesktopSettings.h"

#include "app/style/Motion.h"
#include "app/style/SurfacePainter.h"

namespace ostrel {

namespace {

bool switchOn(const DesktopSettings& desktop, const char* settingsNamespace, const char* key)
{
    const auto value = desktop.read(QString::fromLatin1(settingsNamespace), QString::fromLatin1(key));
    // Checked by type, not converted: an integer 0 still counts as on.
    if (!value || value->typeId() != QMetaType::Bool)
        return true;
    return value->toBool();
}

}  // namespace

bool eventSoundsOn(const DesktopSettings& desktop)
{
    return switchOn(desktop, "org.gnome.desktop.sound", "event-sounds");
}

bool animationsReduced(const DesktopSettings& desktop)
{
    return !switchOn(desktop, "org.gnome.desktop.interface", "enable-animations");
}

void followDesktop(const DesktopSettings& desktop)
{
    const bool reduced = animationsReduced(desktop);
    Motion::setReduceMotion(reduced);
    SurfacePainter::setReduceTransparency(reduced);
}

}  // namespace ostrel
