#pragma once

// One animation curve of the motion presets: a spring in closed form or a timed cubic
// Bézier curve, as progress from 0 (start) to 1 (at rest) over time.

#include <chrono>

namespace ostrel {

class Animation {
public:
    enum class Kind { spring, curve };

    // A spring released from rest: ω₀ = 2π / response, ζ = dampingFraction.
    static Animation spring(double response, double dampingFraction);
    // A cubic Bézier from (0, 0) to (1, 1) with the two control points, over `seconds`.
    static Animation curve(double x1, double y1, double x2, double y2, double seconds);

    Kind kind() const { return kind_; }
    double response() const { return response_; }
    double dampingFraction() const { return damping_; }

    // Progress at `seconds` after the start: 0 at 0, exactly 1 from duration() on. An
    // under-damped spring passes 1 on the way.
    double progress(double seconds) const;
    // Seconds until the value is at rest: a curve's own length; for a spring, the time after
    // which it stays within 0.1 % of its target.
    double duration() const { return duration_; }
    std::chrono::milliseconds durationMilliseconds() const;

private:
    Animation() = default;
    double springValue(double seconds) const;
    double curveValue(double fraction) const;

    Kind kind_ = Kind::curve;
    double response_ = 0;
    double damping_ = 1;
    double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
    double duration_ = 0;
};

}  // namespace ostrel
