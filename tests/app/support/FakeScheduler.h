#pragma once

// A scheduler and steady clock that move only when a test advances them: timers fire in
// deadline order on the calling (main) thread, and background threads sleeping on the
// clock wake once their deadline has passed.

#include "app/platform/Pools.h"
#include "app/platform/Scheduler.h"

#include <condition_variable>
#include <list>
#include <map>
#include <mutex>

namespace ostrel::test {

class FakeScheduler final : public Scheduler, public SteadyClock {
public:
    using Duration = SteadyClock::Duration;
    using TimePoint = SteadyClock::TimePoint;

    // A sleeper counts as waiting, not as work in flight, in `pools` (when given).
    explicit FakeScheduler(Pools* pools = nullptr, Date date = Date{1'800'000'000.0});

    SteadyClock& clock() override { return *this; }
    Date currentDate() const override;
    Handle schedule(Duration delay, std::function<void()> callback) override;

    SteadyClock::TimePoint now() const override;
    void sleepUntil(TimePoint deadline, std::stop_token stop) override;

    // Moves both clocks forward, firing each timer and waking each sleeper at its time.
    void advance(Duration by);
    void setDate(Date date);
    // Timers not yet fired nor cancelled.
    size_t pendingTimers() const;
    size_t sleepers() const;

private:
    struct Timer {
        std::function<void()> callback;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    struct Sleeper {
        TimePoint deadline;
        bool listed = false;
        bool woken = false;
    };

    void wakeDue();

    Pools* pools_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    TimePoint now_{};
    double dateOffset_ = 0;
    Date start_;
    std::multimap<std::pair<TimePoint, uint64_t>, Timer> timers_;
    uint64_t sequence_ = 0;
    std::list<Sleeper*> sleepers_;
};

}  // namespace ostrel::test
