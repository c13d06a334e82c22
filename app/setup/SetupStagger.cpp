/*
 * Plays a one-time entrance on a block when it is first shown. enter() attaches a small event
 * filter, which waits for the Show event and then starts the effect with the delay for the block's
 * index.
 */
#include "app/setup/SetupStagger.h"

#include "app/style/Motion.h"
#include "app/style/EntranceEffect.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace ostrel {

namespace {

class Entrance : public QObject {
public:
    // The block is also the parent, so the filter is deleted with it and block_ cannot dangle.
    Entrance(QWidget* block, int index) : QObject(block), block_(block), index_(index) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Later shows, as when the user returns to the page, do not replay the entrance. The flag
        // is set even when instant motion skips the effect.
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
        EntranceEffect::play(block_, QPointF(0, reduced ? 0.0 : SetupStagger::rise),
                             SetupStagger::delay(index_, reduced), Motion::forChange(Motion::scene()));
    }

    QWidget* block_;
    int index_;
    bool started_ = false;
};

}  // namespace

double SetupStagger::delay(int index, bool reduceMotion)
{
    // Index 3 waits 0.12 s; 5 and 9 both wait 0.20 s, which keeps a long page from trailing.
    return reduceMotion ? 0.0 : std::min(index, 5) * 0.04;
}

void SetupStagger::enter(QWidget* block, int index)
{
    // Call it once for each block and before it is shown: a second call adds a second filter.
    block->installEventFilter(new Entrance(block, index));
}

}  // namespace ostrel
