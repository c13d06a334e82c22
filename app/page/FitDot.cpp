/*
 * Paints one dot from the style chosen for its fit and background: an optional filled disc, then
 * an optional ring, with the painter's state restored afterwards.
 */
#include "app/page/FitDot.h"

#include "app/page/HowMuch.h"
#include "app/style/Color.h"

#include <QPainter>

namespace ostrel::FitDot {

namespace {

QColor ink(FitDotStyle::Ink which, ColorScheme scheme)
{
    switch (which) {
    case FitDotStyle::Ink::success: return Color::success().resolved(scheme);
    case FitDotStyle::Ink::white: return Qt::white;
    case FitDotStyle::Ink::textSecondary: return Color::textSecondary().resolved(scheme);
    }
    return Qt::white;
}

}  // namespace

void paint(QPainter& painter, const QRectF& rect, bool fits, bool onAccent, ColorScheme scheme)
{
    const FitDotStyle style = FitDotStyle::of(fits, onAccent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style.fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink(*style.fill, scheme));
        painter.drawEllipse(rect);
    }
    if (style.outline) {
        // Inside the circle's edge.
        painter.setPen(QPen(ink(*style.outline, scheme), 1.2));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles its path, so the inset is half its 1.2 width: a rect 7 wide gives a
        // path 5.8 wide, and the stroke reaches back out to 7.
        painter.drawEllipse(rect.adjusted(0.6, 0.6, -0.6, -0.6));
    }
    painter.restore();
}

}  // namespace ostrel::FitDot
