#pragma once

// A scheduler and steady clock that a picture moves by hand, so that it can show a view
// part of the way through its motion: timers fire in deadline order as the clock passes
// them, on the calling thread.

#include "app/platform/Scheduler.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace ostrel::shots {

class PictureClock final : public Scheduler, public SteadyClock {
public:
    using Duration = SteadyClock::Duration;
    using TimePoint = SteadyClock::TimePoint;

    SteadyClock& clock() override { return *this; }
    Date currentDate() const override { return Date{1'772'721'000.0}; }
    Handle schedule(Duration delay, std::function<void()> callback) override
    {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        timers_.emplace(std::make_pair(now_ + delay, sequence_++), Timer{std::move(callback), cancelled});
        return Handle(cancelled);
    }
    TimePoint now() const override { return now_; }
    using Scheduler::now;
    void sleepUntil(TimePoint, std::stop_token) override {}

    void advance(double seconds)
    {
        const TimePoint end = now_ + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
        while (!timers_.empty() && timers_.begin()->first.first <= end) {
            auto first = timers_.begin();
            now_ = std::max(now_, first->first.first);
            Timer timer = std::move(first->second);
            timers_.erase(first);
            if (!timer.cancelled->load())
                timer.callback();
        }
        now_ = end;
    }

private:
    struct Timer {
        std::function<void()> callback;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    TimePoint now_{std::chrono::seconds(1000)};
    std::map<std::pair<TimePoint, uint64_t>, Timer> timers_;
    uint64_t sequence_ = 0;
};

}  // namespace ostrel::shots
