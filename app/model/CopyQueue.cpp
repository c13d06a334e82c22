#include "app/model/CopyQueue.h"

namespace ostrel {

void CopyQueue::enqueue(Action action)
{
    waiting_.push_back(std::move(action));
    if (!running_)
        runNext();
}

void CopyQueue::runNext()
{
    if (waiting_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    Action action = std::move(waiting_.front());
    waiting_.pop_front();
    // An action that ends twice, or after the queue is gone, lets nothing else run.
    auto ended = std::make_shared<bool>(false);
    action([weak = weak_from_this(), ended] {
        if (*ended)
            return;
        *ended = true;
        if (const std::shared_ptr<CopyQueue> held = weak.lock())
            held->runNext();
    });
}

}  // namespace ostrel
