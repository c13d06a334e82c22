#include "ostrelkit/platform/SteadyClock.h"

#include <condition_variable>
#include <mutex>

namespace ostrel {
namespace {

class SystemSteadyClock final : public SteadyClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    void sleepUntil(TimePoint deadline, std::stop_token stop) override
    {
        // Nobody notifies the variable: the stop token's callback wakes the wait, and the
        // deadline ends it otherwise. Each sleep has its own pair so that sleepers on
        // several threads never share a wake-up.
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait_until(lock, stop, deadline, [] { return false; });
    }
};

}  // namespace

SteadyClock& SteadyClock::system()
{
    static SystemSteadyClock clock;
    return clock;
}

}  // namespace ostrel
