#pragma once

// The Qt palette of standard widgets (Fusion) in one scheme, taken from the kit's colour
// table, so that plain widgets sit in the same paper as the kit's own.

#include "app/style/ColorScheme.h"

#include <QPalette>

class QWidget;

namespace ostrel {

QPalette shellPalette(ColorScheme scheme);
// Gives a window its colour scheme (none: the desktop's) and the matching palette.
void applyWindowScheme(QWidget* window, std::optional<ColorScheme> scheme);

}  // namespace ostrel
