#pragma once

// What a render asks of the task that runs it: whether it is still wanted.

#include <stop_token>

namespace ostrel {

// A handle on the cancellable task that runs a render: the task's stop token.
struct TaskProbe {
    std::stop_token token;

    bool isCancelled() const { return token.stop_requested(); }
};

}  // namespace ostrel
