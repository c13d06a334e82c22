#include "app/tour/TourStage.h"

#include "app/tour/TourShapes.h"

#include "app/style/DynamicColor.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QImage>
#include <QPainter>

namespace ostrel {

TourStage::TourStage(QWidget* parent) : QWidget(parent), settle_(new MotionValue(0.0, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(settle_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
}

double TourStage::settled() const
{
    return settle_->value().toDouble();
}

void TourStage::setCutout(const QRectF& first, const QRectF& second, double radius)
{
    first_ = first;
    second_ = second;
    cutoutRadius_ = radius;
    update();
}

void TourStage::setRing(std::vector<QRectF> rects, double radius, bool reduceMotion)
{
    rects_ = std::move(rects);
    radius_ = radius;
    reduceMotion_ = reduceMotion;
    settle_->jumpTo(0.0);
    settle_->moveTo(1.0, Motion::forChange(reduceMotion ? Motion::fade() : Motion::glide()));
    update();
}

void TourStage::moveRing(std::vector<QRectF> rects, double radius)
{
    rects_ = std::move(rects);
    radius_ = radius;
    update();
}

void TourStage::paintEvent(QPaintEvent*)
{
    if (size().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        // The scrim is drawn on its own image so that the cut-out erases only the scrim.
        const qreal ratio = devicePixelRatioF();
        QImage scrim((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        scrim.setDevicePixelRatio(ratio);
        scrim.fill(Qt::transparent);
        QPainter image(&scrim);
        image.setRenderHint(QPainter::Antialiasing);
        image.fillRect(rect(), DynamicColor(PaletteColor::tourScrim).resolved(this));
        image.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        image.fillPath(TourShapes::cutout(first_, second_, cutoutRadius_, 0), Qt::black);
        image.end();
        painter.drawImage(QPointF(0, 0), scrim);
    }
    if (rects_.empty())
        return;
    const double progress = settled();
    const double outset = reduceMotion_ ? 0 : TourShapes::ringStartOutset * (1 - progress);
    const QPainterPath path = TourShapes::cutout(rects_.front(), rects_.back(), radius_, outset);
    const QColor accent = DynamicColor(PaletteColor::accentColor).resolved(this);
    // The glow: a few widening strokes of the accent, fading out.
    for (int spread = 6; spread >= 2; spread -= 2) {
        QColor glow = accent;
        glow.setAlphaF(static_cast<float>(0.45 * progress * 0.25));
        painter.strokePath(path, QPen(glow, 2 + spread));
    }
    QColor stroke = accent;
    stroke.setAlphaF(static_cast<float>(0.8 * progress));
    painter.strokePath(path, QPen(stroke, 2));
}

}  // namespace ostrel
