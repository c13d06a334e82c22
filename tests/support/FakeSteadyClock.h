#pragma once

// A steady clock whose time moves only by the sleeps asked of it; a sleep under a requested
// stop takes no time. Tests wait on it without waiting in real time.

#include "ostrelkit/platform/SteadyClock.h"

#include <algorithm>
#include <functional>

namespace ostrel::test {

class FakeSteadyClock final : public SteadyClock {
public:
    std::function<void(int sleep)> duringSleep;  // runs inside each sleep, counted from 1
    int sleeps = 0;

    TimePoint now() const override { return now_; }
    void sleepUntil(TimePoint deadline, std::stop_token stop) override
    {
        ++sleeps;
        if (duringSleep)
            duringSleep(sleeps);
        if (!stop.stop_requested())
            now_ = std::max(now_, deadline);
    }
    // How far the clock has moved since it was made.
    Duration elapsed() const { return now_ - TimePoint{}; }

private:
    TimePoint now_{};
};

}  // namespace ostrel::test
