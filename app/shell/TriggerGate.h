#pragma once

// Drops a trigger that follows the last accepted one too closely, so that a hot key and a
// menu choice a moment apart act once.

#include "ostrelkit/platform/SteadyClock.h"

#include <chrono>
#include <optional>

namespace ostrel {

class TriggerGate {
public:
    static constexpr std::chrono::milliseconds interval{300};

    explicit TriggerGate(SteadyClock& clock) : clock_(clock) {}

    // True, and remembered as the last accepted trigger, when more than the interval has
    // passed since the last one.
    bool pass();

private:
    SteadyClock& clock_;
    std::optional<SteadyClock::TimePoint> last_;
};

}  // namespace ostrel
