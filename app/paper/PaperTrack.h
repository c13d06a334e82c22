#pragma once

// One animated number of a paper picture, read against the injected clock: where it is
// at any moment on its way to its latest target, after an optional delay.

#include "app/style/Animation.h"

#include <optional>

namespace ostrel {

class PaperTrack {
public:
    explicit PaperTrack(double value = 0) : from_(value), to_(value) {}

    // Moves from wherever it is at `now` towards `target`; without an animation it jumps.
    void moveTo(double target, double now, std::optional<Animation> animation, double delay = 0);
    void jumpTo(double target) { from_ = to_ = target, animation_.reset(); }

    double value(double now) const;
    double target() const { return to_; }
    // Still on its way (or still waiting for its delay) at `now`.
    bool moving(double now) const;

private:
    double from_;
    double to_;
    double start_ = 0;
    double delay_ = 0;
    std::optional<Animation> animation_;
};

}  // namespace ostrel
