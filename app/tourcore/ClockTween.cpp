/*
 * Moves one value from 0 to 1 on the scheduler's clock: start arms a tick, and each tick works out
 * progress from the time since start_, so late ticks skip ahead rather than slow the motion. The
 * stored animation doubles as the running flag and is reset before the closing signals, so their
 * slots see running() false.
 */
#include "app/tourcore/ClockTween.h"

#include <chrono>

namespace ostrel {

ClockTween::ClockTween(Scheduler& scheduler, double initial, QObject* parent)
    : QObject(parent), scheduler_(scheduler), value_(initial)
{
}

ClockTween::~ClockTween()
{
    next_.cancel();
}

void ClockTween::start(std::optional<Animation> animation, Scheduler::Duration delay)
{
    next_.cancel();
    if (!animation || animation->duration() <= 0) {
        animation_.reset();
        value_ = 1;
        emit changed();
        emit finished();
        return;
    }
    animation_ = animation;
    start_ = scheduler_.now() + delay;
    value_ = 0;
    emit changed();
    // At least one frame: a 5 ms delay gives a first tick at 16 ms, 11 ms into the animation.
    next_ = scheduler_.schedule(delay > frame ? delay : frame, [this] { tick(); });
}

void ClockTween::jumpTo(double value)
{
    next_.cancel();
    animation_.reset();
    value_ = value;
    emit changed();
}

void ClockTween::tick()
{
    if (!animation_)
        return;
    const double seconds = std::chrono::duration<double>(scheduler_.now() - start_).count();
    if (seconds >= animation_->duration()) {
        animation_.reset();
        value_ = 1;
        emit changed();
        emit finished();
        return;
    }
    value_ = seconds <= 0 ? 0 : animation_->progress(seconds);
    emit changed();
    next_ = scheduler_.schedule(frame, [this] { tick(); });
}

}  // namespace ostrel
