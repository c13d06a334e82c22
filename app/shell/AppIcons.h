#pragma once

// The application's own pictures: the standard and the dark application icon and the
// tray glyph, drawn by us and built into the program.

#include <QIcon>

namespace ostrel {

struct AppIcons {
    static QIcon standard();
    static QIcon dark();  // "AppIconDark"
    static QIcon menuBarGlyph();
};

}  // namespace ostrel
