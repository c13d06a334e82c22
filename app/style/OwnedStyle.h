#pragma once

// Gives one widget a style of its own, which lives and goes with that widget (a widget does
// not own the style it is set to).

#include <QStyle>
#include <QWidget>

namespace ostrel {

inline void giveOwnedStyle(QWidget& widget, QStyle* style)
{
    style->setParent(&widget);
    widget.setStyle(style);
}

}  // namespace ostrel
