/*
 * Draws its source faded by the progress and lowered by what is left of the rise, and asks for a
 * repaint only when the clamped progress differs from the last.
 */
#include "app/style/RiseEffect.h"

#include <QPainter>

#include <algorithm>

namespace ostrel {

// A negative rise counts as 0, so the bounding rectangle is never smaller than the source.
RiseEffect::RiseEffect(double rise, QObject* parent) : QGraphicsEffect(parent), rise_(std::max(0.0, rise)) {}

void RiseEffect::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == progress_)
        return;
    progress_ = progress;
    update();
}

QRectF RiseEffect::boundingRectFor(const QRectF& rect) const
{
    // Room below for the lowered drawing, so that it is not cut off.
    return rect.adjusted(0, 0, 0, rise_);
}

void RiseEffect::draw(QPainter* painter)
{
    if (progress_ >= 1.0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * progress_);
    // With a rise of 8 and a progress of 0.25 the picture lies 6 pixels low.
    painter->translate(0, (1.0 - progress_) * rise_);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

}  // namespace ostrel
