#include "app/style/PressScaleEffect.h"

#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QAbstractButton>
#include <QPainter>

namespace ostrel {

PressScaleEffect::PressScaleEffect(QAbstractButton* button)
    : QObject(button), button_(button), scale_(new MotionValue(1.0, this))
{
    connect(button, &QAbstractButton::pressed, this, &PressScaleEffect::follow);
    connect(button, &QAbstractButton::released, this, &PressScaleEffect::follow);
    connect(scale_, &MotionValue::changed, button, qOverload<>(&QWidget::update));
}

void PressScaleEffect::follow()
{
    const double target = scaleFor(button_->isDown(), Motion::reduceMotion());
    // The press animates with the snap spring whatever triggered it; only "instant" skips it.
    scale_->moveTo(target, Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::snap()));
}

double PressScaleEffect::scale() const
{
    // setDown() without a press signal (a picture of the pressed state) is honoured too.
    if (!scale_->running() && scale_->value().toDouble() != scaleFor(button_->isDown(), Motion::reduceMotion()))
        return scaleFor(button_->isDown(), Motion::reduceMotion());
    return scale_->value().toDouble();
}

void PressScaleEffect::apply(QPainter& painter, const QRectF& rect) const
{
    const double factor = scale();
    if (factor == 1.0)
        return;
    const QPointF centre = rect.center();
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.translate(-centre);
}

}  // namespace ostrel
