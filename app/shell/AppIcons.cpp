#include "app/shell/AppIcons.h"

// The resource file's initialiser lives in this library; naming it here keeps the linker
// from dropping it.
static void loadShellResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(shell);
        return true;
    }();
    (void)loaded;
}

namespace ostrel {

QIcon AppIcons::standard()
{
    loadShellResources();
    return QIcon(QStringLiteral(":/ostrel/icons/AppIcon.svg"));
}

QIcon AppIcons::dark()
{
    loadShellResources();
    return QIcon(QStringLiteral(":/ostrel/icons/AppIconDark.svg"));
}

QIcon AppIcons::menuBarGlyph()
{
    loadShellResources();
    return QIcon(QStringLiteral(":/ostrel/icons/MenuBarGlyph.svg"));
}

}  // namespace ostrel
