#pragma once

// A cancellation flag that also counts the raising of a parent flag and the cancellation of
// a task. Raised once, never lowered. Safe to read and raise from any thread.

#include "ostrelkit/base/TaskProbe.h"

#include <memory>
#include <optional>
#include <stop_token>

namespace ostrel {

class StopFlag {
public:
    StopFlag() = default;
    StopFlag(std::shared_ptr<const StopFlag> parent, std::optional<TaskProbe> task);
    StopFlag(const StopFlag&) = delete;
    StopFlag& operator=(const StopFlag&) = delete;

    // Its own value, else its task's cancellation, else the parent's flag.
    bool isSet() const { return source_.stop_requested(); }
    void raise() { source_.request_stop(); }
    // Reports the flag being set, for code that waits or checks on a stop token.
    std::stop_token token() const { return source_.get_token(); }

private:
    // The parent's raising and the task's cancellation raise this flag as they happen.
    struct Raise {
        std::stop_source flag;
        void operator()() noexcept { flag.request_stop(); }
    };

    std::stop_source source_;
    std::shared_ptr<const StopFlag> parent_;
    std::optional<TaskProbe> task_;
    std::optional<std::stop_callback<Raise>> raisedByParent_;
    std::optional<std::stop_callback<Raise>> raisedByTask_;
};

}  // namespace ostrel
