#pragma once

// The Quick Copy key, Meta+Alt+L (Super+Alt+L as the user reads it), in every form the
// application shows or speaks it, and whether the desktop gave it to Ostrel.

#include <QKeyCombination>
#include <QString>
#include <QStringList>

namespace ostrel {

struct QuickCopyShortcut {
    QuickCopyShortcut() = delete;

    static QKeyCombination keys();
    // As the desktop writes it: "Super+Alt+L".
    static QString nativeText();
    // One key cap per key: ["Super", "Alt", "L"].
    static QStringList symbols();
    // "Super Alt L".
    static QString spokenLabel();
    // True from launch until the hot key's registration says otherwise.
    static bool works();
    static void setWorks(bool works);
};

}  // namespace ostrel
