#pragma once

// Timers of the application: the steady clock they are measured on, the wall-clock date,
// and callbacks run on the main thread after a delay, each cancellable through its handle.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/platform/SteadyClock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace ostrel {

class Scheduler {
public:
    using Duration = SteadyClock::Duration;
    using TimePoint = SteadyClock::TimePoint;

    // A scheduled callback. Cancelling is safe at any time, also after it ran; copies share
    // the one callback.
    class Handle {
    public:
        Handle() = default;
        explicit Handle(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}
        void cancel() const
        {
            if (cancelled_)
                cancelled_->store(true);
        }
        bool isCancelled() const { return cancelled_ && cancelled_->load(); }

    private:
        std::shared_ptr<std::atomic<bool>> cancelled_;
    };

    virtual ~Scheduler() = default;

    // The clock that the timers and the blocking waits of background threads share.
    virtual SteadyClock& clock() = 0;
    TimePoint now() { return clock().now(); }
    // The current date and time.
    virtual Date currentDate() const = 0;
    // Runs `callback` on the main thread once `delay` has passed, unless the handle is
    // cancelled first.
    virtual Handle schedule(Duration delay, std::function<void()> callback) = 0;
};

}  // namespace ostrel
