#pragma once

// The icon the application gives itself at launch, before any window is built: the views
// that show the application's glyph (the Quick Copy search row, the tour's Quick Copy card)
// take it from there, so a scene of them gives it likewise.

#include "app/shell/AppIcons.h"

#include <QApplication>

namespace ostrel::shots {

inline void giveApplicationIcon()
{
    QApplication::setWindowIcon(AppIcons::standard());
}

}  // namespace ostrel::shots
