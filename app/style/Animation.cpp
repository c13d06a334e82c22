/*
 * Turns elapsed seconds into progress from 0 to 1 along a damped spring or a cubic Bézier. The two
 * factories fix the parameters and the duration once; progress() then settles both ends itself and
 * hands only the times between them to springValue() or curveValue(). No clock is kept here: the
 * caller supplies the time.
 */
#include "app/style/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel {

namespace {

constexpr double restTolerance = 0.001;
constexpr double searchStep = 0.001;   // seconds
constexpr double searchLimit = 10.0;   // seconds; no preset comes near it

double bezier(double a, double b, double s)
{
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double bezierSlope(double a, double b, double s)
{
    const double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

}  // namespace

Animation Animation::spring(double response, double dampingFraction)
{
    Animation animation;
    animation.kind_ = Kind::spring;
    animation.response_ = std::max(response, 1e-3);
    animation.damping_ = std::max(dampingFraction, 1e-3);
    double lastAway = 0;
    // Samples the whole range instead of stopping at the first close value, since an under-damped
    // spring crosses 1 and leaves the tolerance again.
    for (double t = 0; t <= searchLimit; t += searchStep) {
        if (std::abs(1 - animation.springValue(t)) >= restTolerance)
            lastAway = t;
    }
    animation.duration_ = lastAway + searchStep;
    return animation;
}

Animation Animation::curve(double x1, double y1, double x2, double y2, double seconds)
{
    Animation animation;
    animation.kind_ = Kind::curve;
    // With both x controls in 0…1, x(s) never decreases, which the bisection in curveValue()
    // relies on; y stays free, so a curve may overshoot.
    animation.x1_ = std::clamp(x1, 0.0, 1.0);
    animation.y1_ = y1;
    animation.x2_ = std::clamp(x2, 0.0, 1.0);
    animation.y2_ = y2;
    animation.duration_ = std::max(seconds, 0.0);
    return animation;
}

double Animation::springValue(double t) const
{
    if (t <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / response_;
    const double zeta = damping_;
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * t) *
                       (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
    }
    // Needs its own form: at a ratio of 1 the other two would divide by zero, through `damped` or
    // `r2 - r1`.
    if (zeta == 1)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -omega * (zeta - root);
    const double r2 = -omega * (zeta + root);
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double Animation::curveValue(double fraction) const
{
    const double x = std::clamp(fraction, 0.0, 1.0);
    // Newton's method on x(s) = x, with bisection when the slope is too flat.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1_, x2_, s) - x;
        const double slope = bezierSlope(x1_, x2_, s);
        if (std::abs(error) < 1e-7)
            return bezier(y1_, y2_, s);
        if (std::abs(slope) < 1e-6)
            break;
        s = std::clamp(s - error / slope, 0.0, 1.0);
    }
    double low = 0, high = 1;
    s = x;
    // Also reached when eight Newton steps have not converged; each pass halves the bracket around
    // the wanted s.
    for (int i = 0; i < 40; ++i) {
        const double value = bezier(x1_, x2_, s);
        if (std::abs(value - x) < 1e-7)
            break;
        (value < x ? low : high) = s;
        s = (low + high) / 2;
    }
    return bezier(y1_, y2_, s);
}

double Animation::progress(double seconds) const
{
    // Tested before the start, so that a curve of zero length is at 1 from second 0 and its
    // duration is never divided by.
    if (seconds >= duration_)
        return 1;
    if (seconds <= 0)
        return 0;
    return kind_ == Kind::spring ? springValue(seconds) : curveValue(seconds / duration_);
}

std::chrono::milliseconds Animation::durationMilliseconds() const
{
    // Rounded up so that the milliseconds cover the whole duration: 0.2504 s gives 251.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(duration_ * 1000)));
}

}  // namespace ostrel
