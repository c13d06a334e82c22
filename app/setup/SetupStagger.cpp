#include "app/setup/SetupStagger.h"

#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/RiseEffect.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace ostrel {

namespace {

class Entrance : public QObject {
public:
    Entrance(QWidget* block, int index) : QObject(block), block_(block), index_(index) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == block_ && event->type() == QEvent::Show && !started_) {
            started_ = true;
            start();
        }
        return false;
    }

private:
    void start()
    {
        if (Motion::instant())
            return;
        const bool reduced = Motion::reduceMotion();
        // Under Reduce Motion the block only fades in.
        auto* effect = new RiseEffect(reduced ? 0.0 : SetupStagger::rise, block_);
        block_->setGraphicsEffect(effect);
        auto* progress = new MotionValue(0.0, this);
        connect(progress, &MotionValue::changed, this, [this, progress, effect = QPointer(effect)] {
            if (!effect)
                return;
            const double value = progress->value().toDouble();
            effect->setProgress(value);
            // A finished entrance takes the effect away, so the block paints as usual.
            if (value >= 1.0 && !progress->running())
                block_->setGraphicsEffect(nullptr);
        });
        const auto move = [progress] { progress->moveTo(1.0, Motion::forChange(Motion::scene())); };
        QTimer::singleShot(static_cast<int>(SetupStagger::delay(index_, reduced) * 1000), this, move);
    }

    QWidget* block_;
    int index_;
    bool started_ = false;
};

}  // namespace

double SetupStagger::delay(int index, bool reduceMotion)
{
    return reduceMotion ? 0.0 : std::min(index, 5) * 0.04;
}

void SetupStagger::enter(QWidget* block, int index)
{
    block->installEventFilter(new Entrance(block, index));
}

}  // namespace ostrel
