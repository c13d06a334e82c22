#pragma once

// The page's symbols by the names its views use: the style kit's where it has them, and
// simple drawings of our own for the rest (status circles, shields, chevrons, the refresh
// arrow, the hourglass and the text cursor).

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace ostrel::PageSymbols {

// Whether a symbol of that name can be drawn.
bool known(const QString& name);
// Draws the symbol fitted into `rect` in `color`; nothing for an unknown name.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

}  // namespace ostrel::PageSymbols
