/*
 * Turns a moment in seconds into drawing values, with no state kept between calls, so frames can
 * be asked for in any order. Each at() function staggers its tracks by subtracting a start time
 * and relies on cubic(), springStep() and linear() to hold their end values outside their own
 * span.
 */
#include "app/paper/DistillTimeline.h"

#include "app/style/Animation.h"
#include "app/style/Motion.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace DistillKeyframes {

double cubic(double from, double to, double length, double seconds, double startVelocity, double endVelocity)
{
    // Written as a negation so that a NaN length also ends here, before the division.
    if (!(length > 0) || !std::isfinite(seconds))
        return to;
    if (seconds <= 0)
        return from;
    if (seconds >= length)
        return to;
    const double s = seconds / length;
    const double s2 = s * s;
    const double s3 = s2 * s;
    // Hermite form; velocities become slopes over the step's own length.
    const double m0 = startVelocity * length;
    // With the drop's end velocity of 4 over 0.2 seconds the slope is 0.8, so halfway through the
    // fall the value is 0.4, not 0.5: the drop is still speeding up when it lands.
    const double m1 = endVelocity * length;
    return (2 * s3 - 3 * s2 + 1) * from + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * to + (s3 - s2) * m1;
}

double washLevel(double seconds)
{
    if (!(seconds > 0))
        return 0;
    const Animation& reduced = Motion::reduced();
    constexpr double lit = 0.26;
    if (seconds < lit)
        return reduced.progress(seconds);
    // The fade starts from the level actually reached, so the wash does not jump at the turn.
    const double at = reduced.progress(lit);
    return at * (1 - reduced.progress(seconds - lit));
}

}  // namespace DistillKeyframes

namespace {

using DistillKeyframes::cubic;

double springStep(double seconds, double start, double length)
{
    static const Animation spring = Animation::spring(0.22, 0.6);
    const double t = seconds - start;
    if (t <= 0)
        return 0;
    // Snaps to exactly 1, cutting off whatever the spring has left to settle.
    if (t >= length)
        return 1;
    return spring.progress(t);
}

double linear(double from, double to, double start, double length, double seconds)
{
    const double t = std::clamp((seconds - start) / length, 0.0, 1.0);
    return from + (to - from) * t;
}

}  // namespace

DistillFrame DistillFrame::at(double seconds)
{
    DistillFrame f;
    if (!(seconds >= 0) || !std::isfinite(seconds))
        return f;
    f.funnel = cubic(0, 1, 0.46, seconds);
    f.dropScale = springStep(seconds, 0.26, 0.2);
    // Starts as the funnel completes at 0.46 and ends at 0.66, the touch; the squash begins
    // slightly earlier, at 0.64, and peaks at 0.69.
    f.dropFall = cubic(0, 1, 0.2, seconds - 0.46, 0, 4);
    f.squash = seconds < 0.69 ? cubic(0, 1, 0.05, seconds - 0.64) : cubic(1, 0, 0.12, seconds - 0.69);
    f.ripple = cubic(0, 1, 0.2, seconds - 0.66);
    f.dropOpacity = seconds < 0.68 ? 1 : linear(1, 0, 0.68, 0.1, seconds);
    return f;
}

SmallDropFrame SmallDropFrame::at(double seconds)
{
    SmallDropFrame f;
    if (!(seconds >= 0) || !std::isfinite(seconds))
        return f;
    f.scale = springStep(seconds, 0, 0.18);
    f.fall = cubic(0, 1, 0.18, seconds - 0.2, 0, 4);
    f.squash = seconds < 0.42 ? cubic(0, 1, 0.04, seconds - 0.38) : cubic(1, 0, 0.1, seconds - 0.42);
    f.opacity = seconds < 0.06 ? linear(0, 1, 0, 0.06, seconds) : seconds < 0.42 ? 1 : linear(1, 0, 0.42, 0.08, seconds);
    f.ripple = cubic(0, 1, 0.26, seconds - 0.38);
    return f;
}

}  // namespace ostrel
