#include "app/support/FakeScheduler.h"

#include <thread>

namespace ostrel::test {

FakeScheduler::FakeScheduler(Pools* pools, Date date) : pools_(pools), start_(date) {}

Date FakeScheduler::currentDate() const
{
    const std::lock_guard lock(mutex_);
    return Date{start_.unixSeconds + std::chrono::duration<double>(now_.time_since_epoch()).count() + dateOffset_};
}

void FakeScheduler::setDate(Date date)
{
    const std::lock_guard lock(mutex_);
    dateOffset_ = date.unixSeconds - start_.unixSeconds - std::chrono::duration<double>(now_.time_since_epoch()).count();
}

Scheduler::Handle FakeScheduler::schedule(Duration delay, std::function<void()> callback)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const std::lock_guard lock(mutex_);
    timers_.emplace(std::make_pair(now_ + std::max(delay, Duration::zero()), sequence_++),
                    Timer{std::move(callback), cancelled});
    return Handle(cancelled);
}

SteadyClock::TimePoint FakeScheduler::now() const
{
    const std::lock_guard lock(mutex_);
    return now_;
}

void FakeScheduler::sleepUntil(TimePoint deadline, std::stop_token stop)
{
    Sleeper sleeper{deadline};
    // The stop is heard before the sleeper joins the list, both under the lock: from the
    // moment a stop is asked for, the sleeper is off the list and counts as working again
    // (the callback runs in the stopping thread), so a settle that follows the stop never
    // sees it listed, nor a moment without work.
    const std::stop_callback onStop(stop, [this, &sleeper] {
        const std::lock_guard guard(mutex_);
        if (sleeper.listed && !sleeper.woken && pools_ != nullptr)
            pools_->endWaiting();
        sleeper.woken = true;
        sleepers_.remove(&sleeper);
        wake_.notify_all();
    });
    // Released before the callback goes: its destructor waits for a callback that may be
    // waiting for this lock.
    std::unique_lock lock(mutex_);
    if (stop.stop_requested() || sleeper.woken || now_ >= deadline)
        return;
    sleeper.listed = true;
    sleepers_.push_back(&sleeper);
    if (pools_ != nullptr)
        pools_->beginWaiting();
    wake_.wait(lock, [&] { return sleeper.woken; });
    sleepers_.remove(&sleeper);
}

void FakeScheduler::wakeDue()
{
    for (Sleeper* sleeper : sleepers_)
        if (!sleeper->woken && sleeper->deadline <= now_) {
            sleeper->woken = true;
            if (pools_ != nullptr)
                pools_->endWaiting();
        }
    wake_.notify_all();
}

void FakeScheduler::advance(Duration by)
{
    std::unique_lock lock(mutex_);
    const TimePoint target = now_ + by;
    for (;;) {
        auto next = timers_.begin();
        if (next == timers_.end() || next->first.first > target)
            break;
        now_ = std::max(now_, next->first.first);
        Timer timer = std::move(next->second);
        timers_.erase(next);
        wakeDue();
        if (timer.cancelled->load())
            continue;
        lock.unlock();
        timer.callback();
        lock.lock();
    }
    now_ = target;
    wakeDue();
}

size_t FakeScheduler::pendingTimers() const
{
    const std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const auto& [key, timer] : timers_)
        if (!timer.cancelled->load())
            ++count;
    return count;
}

size_t FakeScheduler::sleepers() const
{
    const std::lock_guard lock(mutex_);
    return sleepers_.size();
}

}  // namespace ostrel::test
