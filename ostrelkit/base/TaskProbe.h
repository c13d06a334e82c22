#pragma once

// A handle on the cancellable task that runs a render: the task's stop token, the kit's
// one way of reading a cancellation.

#include <stop_token>

namespace ostrel {

struct TaskProbe {
    std::stop_token token;

    bool isCancelled() const { return token.stop_requested(); }
};

}  // namespace ostrel
