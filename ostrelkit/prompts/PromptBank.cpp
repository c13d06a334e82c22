/*
 * Holds the prompt list in memory and passes each real change to the store. Edits and removals
 * build a new list and go through commit, which swaps it in, tells the observer and then saves,
 * either directly or through the writer. Both ways end in write, which deals with an unusable file
 * before saving.
 */
#include "ostrelkit/prompts/PromptBank.h"

#include "ostrelkit/prompts/PromptBankWriter.h"
#include "ostrelkit/prompts/PromptStoreError.h"

#include <algorithm>

namespace ostrel {

PromptBank::PromptBank(PromptStore store, const WallClock& clock, Writing writing)
    : store_(std::move(store)), clock_(&clock)
{
    auto contents = store_.read();
    prompts_ = std::move(contents.prompts);
    keepUnreadable_ = contents.unusable;
    // Started only after the list and the flag are set, because the thread's callback uses this
    // object.
    if (writing == Writing::onWriterThread)
        writer_ = std::make_unique<Writer>([this](const std::vector<SavedPrompt>& prompts, Date now) {
            write(prompts, now);
        });
}

PromptBank::~PromptBank() = default;

void PromptBank::flush()
{
    if (writer_)
        writer_->flush();
}

const SavedPrompt* PromptBank::prompt(const Uuid& id) const
{
    const auto found = std::find_if(prompts_.begin(), prompts_.end(), [&](const auto& p) { return p.id == id; });
    return found == prompts_.end() ? nullptr : &*found;
}

void PromptBank::commit(std::vector<SavedPrompt> prompts)
{
    // Stops here so that a removal that matched nothing neither notifies nor saves.
    if (prompts == prompts_)
        return;
    prompts_ = std::move(prompts);
    if (observer_)
        observer_();
    // The writer gets its own copy of the list, so later changes to prompts_ cannot disturb a save
    // in progress.
    if (writer_)
        writer_->put(prompts_, clock_->now());
    else
        write(prompts_, clock_->now());
}

void PromptBank::write(const std::vector<SavedPrompt>& prompts, Date now)
{
    if (keepUnreadable_) {
        try {
            store_.setAside(now);
            // Cleared only once the move succeeded; a throw leaves it set, so the next write tries
            // again.
            keepUnreadable_ = false;
        } catch (const PromptStoreError&) {
            return;  // the file that could not be moved is never written over
        }
    }
    try {
        store_.save(prompts);
    } catch (const PromptStoreError&) {
        // The list stays in memory; the next change saves it again.
    }
}

void PromptBank::update(const Uuid& id, Date now, const std::function<void(SavedPrompt&)>& edit)
{
    const auto found = std::find_if(prompts_.begin(), prompts_.end(), [&](const auto& p) { return p.id == id; });
    if (found == prompts_.end())
        return;
    SavedPrompt edited = *found;
    edit(edited);
    edited.applyCaps();
    // Compared after the caps, so text typed beyond a cap and cut off again counts as no change.
    // The time is set afterwards, or it alone would make the prompts differ.
    if (edited == *found)
        return;
    edited.changed = now;
    std::vector<SavedPrompt> list = prompts_;
    list[static_cast<size_t>(found - prompts_.begin())] = std::move(edited);
    commit(std::move(list));
}

void PromptBank::remove(const Uuid& id)
{
    std::vector<SavedPrompt> list;
    std::copy_if(prompts_.begin(), prompts_.end(), std::back_inserter(list), [&](const auto& p) { return p.id != id; });
    commit(std::move(list));
}

}  // namespace ostrel
