#include "app/style/MotionValue.h"

#include <QSignalBlocker>

namespace ostrel {

// Runs linearly in time and maps each step through the animation's own curve, so that a
// spring's overshoot reaches the interpolation of any value type.
class MotionValue::Driver : public QVariantAnimation {
public:
    using QVariantAnimation::QVariantAnimation;
    std::optional<Animation> animation;

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override
    {
        if (!animation || progress >= 1)
            return to;
        const double eased = animation->progress(progress * animation->duration());
        return QVariantAnimation::interpolated(from, to, eased);
    }
};

MotionValue::MotionValue(QVariant initial, QObject* parent)
    : QObject(parent), value_(initial), target_(initial), driver_(new Driver(this))
{
    connect(driver_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        value_ = value;
        emit changed();
    });
    // A run stopped for a new target does not finish: only one that reached its end does.
    connect(driver_, &QAbstractAnimation::finished, this, &MotionValue::settled);
}

bool MotionValue::running() const
{
    return driver_->state() == QAbstractAnimation::Running;
}

void MotionValue::moveTo(const QVariant& target, std::optional<Animation> animation)
{
    if (target == target_ && (running() || value_ == target))
        return;
    target_ = target;
    driver_->stop();
    // Already where it is sent (sent back before its first step): nothing to animate, and an
    // animation between equal values would never report its end.
    if (!animation || animation->duration() <= 0 || !value_.isValid() || value_ == target) {
        value_ = target;
        emit changed();
        emit settled();
        return;
    }
    {
        // A stopped driver still stands at the end of its last run: setting its values would
        // report the new target at once, before the run has begun.
        const QSignalBlocker quiet(driver_);
        driver_->animation = animation;
        driver_->setEasingCurve(QEasingCurve::Linear);
        driver_->setDuration(static_cast<int>(animation->durationMilliseconds().count()));
        driver_->setStartValue(value_);
        driver_->setEndValue(target);
    }
    driver_->start();
}

}  // namespace ostrel
