#pragma once

// The timed values of the distill effect: the frame of the pinch-and-drop at any moment
// of a run, the frame of the small drop over the Quick Copy button, and the copper wash
// that stands in when nothing is pinched.

namespace ostrel {

struct DistillFrame {
    double funnel = 0;
    double dropScale = 0;
    double dropFall = 0;
    double squash = 0;
    double ripple = 0;
    double dropOpacity = 1;

    // The frame `seconds` after a run started; before it, the resting values above.
    static DistillFrame at(double seconds);
    static constexpr double length = 0.86;
    // When the drop touches the button.
    static constexpr double touch = 0.66;
};

struct SmallDropFrame {
    double scale = 0;
    double fall = 0;
    double squash = 0;
    double opacity = 0;
    double ripple = 0;

    static SmallDropFrame at(double seconds);
    static constexpr double length = 0.64;
    static constexpr double touch = 0.38;
};

namespace DistillKeyframes {

// A cubic step from `from` to `to` over `length` seconds, with start and end velocities in
// value units per second (the automatic velocity of a single step is 0).
double cubic(double from, double to, double length, double seconds, double startVelocity = 0, double endVelocity = 0);
// The copper wash's opacity factor (0 to 1) `seconds` after its run started.
double washLevel(double seconds);
constexpr double washLength = 0.46;

}  // namespace DistillKeyframes

}  // namespace ostrel
