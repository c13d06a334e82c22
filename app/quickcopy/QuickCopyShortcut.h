#pragma once

// The Quick Copy key, Meta+Alt+L, in every form the application shows or speaks it, and
// whether the desktop gave it to Ostrel.

#include <QKeyCombination>
#include <QString>
#include <QStringList>

namespace ostrel {

struct QuickCopyShortcut {
    QuickCopyShortcut() = delete;

    static QKeyCombination keys();
    // As the desktop writes it: "Meta+Alt+L".
    static QString nativeText();
    // One key cap per key: ["Meta", "Alt", "L"].
    static QStringList symbols();
    // "Meta Alt L".
    static QString spokenLabel();
    // True from launch until the hot key's registration says otherwise.
    static bool works();
    static void setWorks(bool works);
};

}  // namespace ostrel
