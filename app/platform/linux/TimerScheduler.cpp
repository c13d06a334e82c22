/*
 * Runs callbacks from single-shot Qt timers and gives out a clock whose sleeps are reported to the
 * pools as waiting.
 */
#include "app/platform/linux/TimerScheduler.h"

#include "ostrelkit/base/IsoDate.h"

#include <QTimer>

namespace ostrel {

TimerScheduler::TimerScheduler(QObject* context, Pools& pools) : context_(context), clock_(pools) {}

void TimerScheduler::WaitingClock::sleepUntil(TimePoint deadline, std::stop_token stop)
{
    // The two calls must stay paired around the sleep, or the pools would go on counting the
    // thread as waiting.
    pools_.beginWaiting();
    SteadyClock::system().sleepUntil(deadline, std::move(stop));
    pools_.endWaiting();
}

SteadyClock& TimerScheduler::clock()
{
    return clock_;
}

Date TimerScheduler::currentDate() const
{
    return ostrel::currentDate();
}

Scheduler::Handle TimerScheduler::schedule(Duration delay, std::function<void()> callback)
{
    // Shared by the returned handle and the timer's callback, which reads it only on firing.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Rounded up so as not to fire early: 1.2 ms becomes 2 ms. A negative delay becomes 0 and
    // still waits for the event loop.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(delay);
    QTimer::singleShot(std::max<std::chrono::milliseconds>(milliseconds, std::chrono::milliseconds(0)), context_,
                       [cancelled, callback = std::move(callback)] {
                           if (!cancelled->load())
                               callback();
                       });
    return Handle(cancelled);
}

}  // namespace ostrel
