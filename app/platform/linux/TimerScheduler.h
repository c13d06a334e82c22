#pragma once

// The application's scheduler: the machine's steady clock and single-shot Qt timers on the
// main thread.

#include "app/platform/Scheduler.h"

#include "app/platform/Pools.h"

#include <QObject>

namespace ostrel {

class TimerScheduler final : public Scheduler {
public:
    // Timers fire on `context`'s thread; a background thread's sleep on the clock counts as
    // waiting, not as work, in `pools`.
    TimerScheduler(QObject* context, Pools& pools);

    SteadyClock& clock() override;
    Date currentDate() const override;
    Handle schedule(Duration delay, std::function<void()> callback) override;

private:
    class WaitingClock final : public SteadyClock {
    public:
        explicit WaitingClock(Pools& pools) : pools_(pools) {}
        TimePoint now() const override { return SteadyClock::system().now(); }
        void sleepUntil(TimePoint deadline, std::stop_token stop) override;

    private:
        Pools& pools_;
    };

    QObject* context_;
    WaitingClock clock_;
};

}  // namespace ostrel
