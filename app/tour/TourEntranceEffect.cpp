/*
 * Paints its source at a stored opacity and scale: a changed value asks for a repaint, and drawing
 * then skips the source, passes it straight through or transforms a pixmap of it.
 */
#include "app/tour/TourEntranceEffect.h"

#include <QPainter>

#include <algorithm>

namespace ostrel {

TourEntranceEffect::TourEntranceEffect(QObject* parent) : QGraphicsEffect(parent) {}

void TourEntranceEffect::set(double opacity, double scale, QPointF anchor)
{
    // Clamped before the comparison, so 1.2 after 1 counts as no change.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_ && scale == scale_ && anchor == anchor_)
        return;
    opacity_ = opacity;
    scale_ = scale;
    anchor_ = anchor;
    update();
}

void TourEntranceEffect::draw(QPainter* painter)
{
    if (opacity_ <= 0)
        return;
    if (opacity_ >= 1 && scale_ == 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    // A card shrunk by a few per cent: smooth sampling keeps its text from shimmering.
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A point p lands at anchor + scale * (p - anchor): with the anchor at y 100 and scale 0.96, y
    // 0 is drawn at 4.
    painter->translate(anchor_);
    painter->scale(scale_, scale_);
    painter->translate(-anchor_);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

}  // namespace ostrel
