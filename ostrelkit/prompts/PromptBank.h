#pragma once

// The user's saved prompts in their order, kept in step with their file.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/platform/WallClock.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/prompts/SavedPrompt.h"
#include "ostrelkit/base/Uuid.h"

#include <functional>
#include <vector>

namespace ostrel {

// The user's saved prompts in their order, read once from the store and saved after every
// change. A file found unusable at start stays untouched until the first change, and is
// then renamed aside before anything is written; when that rename fails nothing is saved
// and the next change tries again.
class PromptBank {
public:
    // `clock` stamps the name of a file set aside; it must outlive the bank.
    explicit PromptBank(PromptStore store, const WallClock& clock = WallClock::system());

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

    // The file found at start is still waiting to be set aside.
    bool keepsUnreadable() const { return keepUnreadable_; }

private:
    PromptStore store_;
    const WallClock* clock_;
    std::vector<SavedPrompt> prompts_;
    bool keepUnreadable_ = false;
    std::function<void()> observer_;
};

}  // namespace ostrel
