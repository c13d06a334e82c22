#pragma once

// Runs the application's copies and opens one at a time, in the order they were asked
// for, whoever asked: the Quick Copy panel or the command line. Each takes the model's
// selection for its own while it runs, so the next waits until the running one ends.

#include <deque>
#include <functional>
#include <memory>

namespace ostrel {

class CopyQueue : public std::enable_shared_from_this<CopyQueue> {
public:
    // Called once by an action when it has ended; lets the next one run.
    using Done = std::function<void()>;
    using Action = std::function<void(Done done)>;

    // Runs `action` now when nothing runs, else after everything asked for before it.
    void enqueue(Action action);
    // Whether an action is running or waiting.
    bool busy() const { return running_ || !waiting_.empty(); }

private:
    void runNext();

    std::deque<Action> waiting_;
    bool running_ = false;
};

}  // namespace ostrel
