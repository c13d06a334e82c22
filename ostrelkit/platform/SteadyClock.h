#pragma once

// The monotonic clock that polls and timeouts are measured with.

#include <chrono>
#include <stop_token>

namespace ostrel {

// The monotonic time that polls and timeouts are measured in. Waiting code takes one by
// reference so that tests can hand it a clock that moves only when told to.
class SteadyClock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~SteadyClock() = default;

    virtual TimePoint now() const = 0;
    // Blocks until `deadline` has passed or a stop is requested on `stop`, whichever comes
    // first; a stop requested before the call returns at once.
    virtual void sleepUntil(TimePoint deadline, std::stop_token stop) = 0;

    // The machine's steady clock; the sleep wakes as soon as a stop is requested.
    static SteadyClock& system();
};

}  // namespace ostrel
