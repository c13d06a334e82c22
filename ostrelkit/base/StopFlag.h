#pragma once

// A cancellation flag that also counts the raising of a parent flag and the cancellation of
// a task. Raised once, never lowered. Safe to read and raise from any thread.

#include "ostrelkit/base/TaskProbe.h"

#include <memory>
#include <mutex>
#include <optional>

namespace ostrel {

class StopFlag {
public:
    StopFlag() = default;
    StopFlag(std::shared_ptr<const StopFlag> parent, std::optional<TaskProbe> task)
        : parent_(std::move(parent)), task_(std::move(task))
    {
    }
    StopFlag(const StopFlag&) = delete;
    StopFlag& operator=(const StopFlag&) = delete;

    // Its own value, else its task's cancellation, else the parent's flag.
    bool isSet() const;
    void raise();

private:
    mutable std::mutex mutex_;
    bool value_ = false;
    std::shared_ptr<const StopFlag> parent_;
    std::optional<TaskProbe> task_;
};

}  // namespace ostrel
