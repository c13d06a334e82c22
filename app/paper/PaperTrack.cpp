/*
 * Interpolates one number between its value at the last moveTo() and its target, with the time
 * supplied by the caller.
 */
#include "app/paper/PaperTrack.h"

#include <cmath>

namespace ostrel {

void PaperTrack::moveTo(double target, double now, std::optional<Animation> animation, double delay)
{
    // Read before any field changes: value() still needs the old motion to tell where a retargeted
    // track stands now.
    from_ = value(now);
    to_ = target;
    start_ = now;
    delay_ = std::isfinite(delay) && delay > 0 ? delay : 0;
    animation_ = std::move(animation);
    if (animation_ && animation_->duration() <= 0)
        animation_.reset();
}

double PaperTrack::value(double now) const
{
    if (!animation_)
        return to_;
    const double elapsed = now - start_ - delay_;
    if (!(elapsed > 0))
        return from_;
    if (elapsed >= animation_->duration())
        return to_;
    return from_ + (to_ - from_) * animation_->progress(elapsed);
}

bool PaperTrack::moving(double now) const
{
    return animation_ && now - start_ - delay_ < animation_->duration();
}

}  // namespace ostrel
