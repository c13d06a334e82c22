#pragma once

// The user's saved prompts in their order, kept in step with their file.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/platform/WallClock.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/prompts/SavedPrompt.h"
#include "ostrelkit/base/Uuid.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

// The user's saved prompts in their order, read once from the store and saved after every
// change. A file found unusable at start stays untouched until the first change, and is
// then renamed aside before anything is written; when that rename fails nothing is saved
// and the next change tries again.
//
// Saves are made in the calling thread, or by one writer thread of the bank's own so that
// a caller typing into a prompt never waits for the disk: there the newest list waiting
// replaces an older one not yet begun, and every change is in the file once `flush`
// returns, and when the bank goes.
class PromptBank {
public:
    enum class Writing { inLine, onWriterThread };

    // `clock` stamps the name of a file set aside; it must outlive the bank.
    explicit PromptBank(PromptStore store, const WallClock& clock = WallClock::system(),
                        Writing writing = Writing::inLine);
    ~PromptBank();
    PromptBank(const PromptBank&) = delete;
    PromptBank& operator=(const PromptBank&) = delete;

    const std::vector<SavedPrompt>& prompts() const { return prompts_; }
    const PromptStore& store() const { return store_; }
    // The first saved prompt with that id, or nothing.
    const SavedPrompt* prompt(const Uuid& id) const;

    // Called after the list really changed.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    // Makes `prompts` the list and saves it; an equal list changes and writes nothing.
    void commit(std::vector<SavedPrompt> prompts);
    // Edits one prompt in place, caps its name and text, and sets `changed` to `now`
    // when the edit changed anything.
    void update(const Uuid& id, Date now, const std::function<void(SavedPrompt&)>& edit);
    // Deletes every prompt with that id.
    void remove(const Uuid& id);

    // Waits until every change made so far is saved, or has failed to be.
    void flush();

    // The file found at start is still waiting to be set aside.
    bool keepsUnreadable() const { return keepUnreadable_.load(); }

private:
    class Writer;

    // Saves one list, setting the unusable file aside first; `now` is the change's time.
    void write(const std::vector<SavedPrompt>& prompts, Date now);

    PromptStore store_;
    const WallClock* clock_;
    std::vector<SavedPrompt> prompts_;
    // Read by any thread, changed only by the one that writes.
    std::atomic<bool> keepUnreadable_{false};
    std::function<void()> observer_;
    // Last, so that it goes first and the writes it still holds find the bank whole.
    std::unique_ptr<Writer> writer_;
};

}  // namespace ostrel
