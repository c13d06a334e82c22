// Prompts in the model: choosing one, keeping the choice in step with the saved prompts,
// the composer's draft, undo of the saved list, Quick Copy's remembered prompt and the
// intent prompt of onboarding.

#include "app/model/AppModel.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptLibrary.h"
#include "ostrelkit/prompts/PromptNaming.h"

#include <QUndoCommand>

namespace ostrel {
namespace {

// A saved prompt as the rest of the model sees it. Unlike SavedPrompt::presented() this
// keeps a blank text: a selected prompt whose text was emptied stays selected, blank.
Prompt promptForm(const SavedPrompt& saved)
{
    return Prompt{"mine:" + saved.id.text(), saved.displayName(), saved.text, saved.kind, false,
                  std::nullopt,            std::nullopt,          PromptOrigin::mine(saved.id)};
}

bool isBlank(std::string_view text)
{
    return trimWhitespaceAndNewlines(text).empty();
}

// One change of the saved list in Settings: undo puts the list and selection from before
// back, redo the ones after. Each restores a whole snapshot, so later edits that the
// stack does not know about cannot make it apply a stale difference.
class PromptsUndo final : public QUndoCommand {
public:
    PromptsUndo(AppModel& model, AppModel::PromptsSnapshot before, AppModel::PromptsSnapshot after,
                const std::string& action)
        : model_(&model), before_(std::move(before)), after_(std::move(after))
    {
        setText(QString::fromStdString(action));
    }

    void undo() override
    {
        if (model_)
            model_->restorePrompts(before_);
    }

    void redo() override
    {
        // The stack redoes a command as it is pushed; the change has already happened.
        if (pushed_ && model_)
            model_->restorePrompts(after_);
        pushed_ = true;
    }

private:
    QPointer<AppModel> model_;
    AppModel::PromptsSnapshot before_;
    AppModel::PromptsSnapshot after_;
    bool pushed_ = false;
};

}  // namespace

void AppModel::setPrompt(const std::optional<Prompt>& prompt)
{
    setPromptSelectionDecided(true);
    setPromptPickedThisSession(true);
    applyPrompt(prompt);
}

void AppModel::applyPrompt(const std::optional<Prompt>& prompt)
{
    if (prompt == selectedPrompt_)
        return;
    if (fillInDebounce_)
        fillInDebounce_->cancel();
    setSelectedPrompt(prompt);
    setExportBlocker(std::nullopt);
    if (!fullRecords().empty())
        startPayloadRender();
}

void AppModel::refreshSelectedPrompt(const Prompt& prompt)
{
    if (selectedPrompt_ == prompt)
        return;
    setSelectedPrompt(prompt);
    setExportBlocker(std::nullopt);
    schedulePayloadRefresh();
}

std::vector<Prompt> AppModel::myPrompts() const
{
    std::vector<Prompt> prompts;
    for (const SavedPrompt& saved : promptBank_->prompts())
        if (!isBlank(saved.text))
            prompts.push_back(promptForm(saved));
    return prompts;
}

std::optional<Prompt> AppModel::prompt(std::string_view id) const
{
    for (const Prompt& builtin : PromptLibrary::shared().prompts)
        if (builtin.id == id)
            return builtin;
    for (Prompt& mine : myPrompts())
        if (mine.id == id)
            return std::move(mine);
    return std::nullopt;
}

void AppModel::syncSelectedPrompt()
{
    if (!selectedPrompt_ || selectedPrompt_->origin.origin != PromptOrigin::Case::mine ||
        !selectedPrompt_->origin.savedId)
        return;
    const SavedPrompt* saved = promptBank_->prompt(*selectedPrompt_->origin.savedId);
    if (saved == nullptr) {
        applyPrompt(std::nullopt);
        return;
    }
    refreshSelectedPrompt(promptForm(*saved));
}

AppModel::PromptsSnapshot AppModel::promptsSnapshot() const
{
    return PromptsSnapshot{promptBank_->prompts(), selectedPrompt_};
}

void AppModel::registerPromptsUndo(PromptsSnapshot restoring, const std::string& action)
{
    if (!settingsUndoStack_)
        return;
    settingsUndoStack_->push(new PromptsUndo(*this, std::move(restoring), promptsSnapshot(), action));
}

void AppModel::restorePrompts(const PromptsSnapshot& snapshot)
{
    promptBank_->commit(snapshot.prompts);
    syncSelectedPrompt();
    if (selectedPrompt_ || !snapshot.selected)
        return;
    const PromptOrigin& origin = snapshot.selected->origin;
    if (origin.origin != PromptOrigin::Case::mine || !origin.savedId)
        return;
    // Undoing the deletion of the selected prompt selects it again.
    if (const SavedPrompt* saved = promptBank_->prompt(*origin.savedId); saved != nullptr && !isBlank(saved->text))
        applyPrompt(promptForm(*saved));
}

void AppModel::writePrompt()
{
    if (composerDraft_.fromOneOff)
        setComposerDraft(PromptDraft{});
    setComposerShown(true);
}

void AppModel::editOneOffPrompt()
{
    openOneOffInComposer(false);
}

void AppModel::saveOneOffPrompt()
{
    openOneOffInComposer(true);
}

void AppModel::openOneOffInComposer(bool save)
{
    if (!selectedPrompt_ || !selectedPrompt_->isOneOff())
        return;
    setComposerDraft(PromptDraft{selectedPrompt_->body, save, std::nullopt, true});
    setComposerShown(true);
}

void AppModel::useComposedPrompt()
{
    const std::string trimmed(trimWhitespaceAndNewlines(composerDraft_.text));
    if (trimmed.empty())
        return;
    if (!composerDraft_.save)
        setPrompt(Prompt::oneOff(trimmed));
    else {
        const std::string name = composerDraft_.customName
                                     ? *composerDraft_.customName
                                     : PromptNaming::firstWords(composerDraft_.text, PromptNaming::nameLimit).value_or("");
        // make() cuts the name and the text to their caps, counted in characters.
        const SavedPrompt saved = SavedPrompt::make(name, trimmed, PromptKind::holistic, scheduler_.currentDate());
        std::vector<SavedPrompt> prompts{saved};
        prompts.insert(prompts.end(), promptBank_->prompts().begin(), promptBank_->prompts().end());
        promptBank_->commit(std::move(prompts));
        setPrompt(promptForm(saved));
        setPromptSaveBeat(promptSaveBeat_ + 1);
    }
    setComposerDraft(PromptDraft{});
    setComposerShown(false);
}

void AppModel::pickQuickCopyPrompt(const std::optional<Prompt>& prompt)
{
    setPrompt(prompt);
    if (prompt && prompt->isOneOff())
        return;
    defaults_.setString(quickCopyPromptKey, prompt ? prompt->id : std::string());
}

void AppModel::restoreQuickCopyPrompt()
{
    if (promptPickedThisSession_)
        return;
    const std::optional<std::string> id = defaults_.string(quickCopyPromptKey);
    if (!id)
        return;
    if (id->empty()) {
        setPrompt(std::nullopt);
        return;
    }
    if (std::optional<Prompt> found = prompt(*id))
        setPrompt(found);
}

void AppModel::applyIntentPromptIfNeeded()
{
    if (promptSelectionDecided_ || selectedPrompt_ || !intentPromptID_)
        return;
    for (const Prompt& builtin : PromptLibrary::shared().prompts)
        if (builtin.id == *intentPromptID_) {
            setPromptSelectionDecided(true);
            applyPrompt(builtin);
            return;
        }
}

}  // namespace ostrel
