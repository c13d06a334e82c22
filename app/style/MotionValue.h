#pragma once

// A value that moves to each new target along an animation of the kit (or jumps there when
// given none), telling its owner to repaint on every step.

#include "app/style/Animation.h"

#include <QObject>
#include <QVariant>
#include <QVariantAnimation>

#include <optional>

namespace ostrel {

class MotionValue : public QObject {
    Q_OBJECT
public:
    explicit MotionValue(QVariant initial, QObject* parent = nullptr);

    QVariant value() const { return value_; }
    QVariant target() const { return target_; }
    bool running() const;

    // Moves from the value shown now to `target`; without an animation it jumps at once.
    void moveTo(const QVariant& target, std::optional<Animation> animation);
    void jumpTo(const QVariant& target) { moveTo(target, std::nullopt); }

signals:
    void changed();
    // The value came to rest at its target: at the end of a run, or at once after a jump.
    void settled();

private:
    class Driver;

    QVariant value_;
    QVariant target_;
    Driver* driver_;
};

}  // namespace ostrel
