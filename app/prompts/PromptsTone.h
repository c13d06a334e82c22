#pragma once

// Keeps a widget's text in one of the kit's colours, light or dark as its window is drawn.

#include "app/style/DynamicColor.h"

#include <QPalette>

class QWidget;

namespace ostrel {

// Sets the widget's text colour role to `color` resolved for its window, again before every
// paint, so that a change of scheme shows without touching the widget. The widget keeps
// its own text, selection and wrapping.
void keepTone(QWidget* widget, DynamicColor color, QPalette::ColorRole role = QPalette::WindowText);

}  // namespace ostrel
