/*
 * Moves saves to a thread through a single waiting slot guarded by a mutex. One condition variable
 * serves both directions: it wakes the thread for new work and wakes flush when a save ends.
 */
#include "ostrelkit/prompts/PromptBankWriter.h"

namespace ostrel {

PromptBank::Writer::Writer(Write write) : write_(std::move(write)), thread_([this] { run(); }) {}

PromptBank::Writer::~Writer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PromptBank::Writer::put(std::vector<SavedPrompt> prompts, Date now)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = Pending{std::move(prompts), now};
    }
    changed_.notify_all();
}

void PromptBank::Writer::flush()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !writing_; });
}

void PromptBank::Writer::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        // Stopping, the list still waiting is written first.
        if (!pending_)
            return;
        Pending next = std::move(*pending_);
        pending_.reset();
        // Set under the same lock that empties the slot, so flush cannot mistake a save in
        // progress for idleness.
        writing_ = true;
        // Released during the save so that put can store a newer list without waiting.
        lock.unlock();
        write_(next.prompts, next.now);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

}  // namespace ostrel
