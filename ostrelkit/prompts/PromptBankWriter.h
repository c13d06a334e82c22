#pragma once

// The prompt bank's one writer thread.

#include "ostrelkit/prompts/PromptBank.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace ostrel {

// The prompt bank's one writer thread: writes the lists it is given in order, a newer list
// replacing one that waits, and writes what still waits before it goes.
class PromptBank::Writer {
public:
    using Write = std::function<void(const std::vector<SavedPrompt>& prompts, Date now)>;

    explicit Writer(Write write);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Hands the list to the thread; an older list not yet begun is dropped.
    void put(std::vector<SavedPrompt> prompts, Date now);
    // Waits until nothing waits and nothing is being written.
    void flush();

private:
    struct Pending {
        std::vector<SavedPrompt> prompts;
        Date now;
    };

    void run();

    Write write_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Pending> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    // Last, so that it starts once everything it uses exists.
    std::thread thread_;
};

}  // namespace ostrel
