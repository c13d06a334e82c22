#pragma once

// The scheduler of a picture: time stands still at one fixed date and nothing scheduled
// ever fires.

#include "app/platform/Scheduler.h"

#include <atomic>
#include <memory>

namespace ostrel::shots {

class StillScheduler final : public Scheduler {
public:
    SteadyClock& clock() override { return SteadyClock::system(); }
    Date currentDate() const override { return Date{1'772'721'000.0}; }
    Handle schedule(Duration, std::function<void()>) override { return Handle(std::make_shared<std::atomic<bool>>(true)); }
};

}  // namespace ostrel::shots
