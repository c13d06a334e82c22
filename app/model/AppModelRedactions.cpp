// Redactions in the model: the saved redactions of the open conversation, the user's
// redact and unredact steps with their undo, and the review of flagged items.

#include "app/model/AppModel.h"
#include "app/model/SpokenRedaction.h"
#include "app/platform/Announcer.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/platform/Log.h"

#include <QUndoCommand>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace ostrel {
namespace {

// One redaction change of the main window. It acts only while the conversation it was
// made in is open; run in another one it does nothing and leaves the stack.
class RedactionUndo final : public QUndoCommand {
public:
    // `apply` puts a set in force, saying what was done ("Undo Redact"), and answers false
    // when the conversation has changed.
    using Apply = std::function<bool(const RedactionSet&, const std::string& spoken)>;

    RedactionUndo(Apply apply, RedactionSet before, RedactionSet after, const std::string& action)
        : apply_(std::move(apply)), before_(std::move(before)), after_(std::move(after))
    {
        setText(QString::fromStdString(action));
    }

    // Spoken as the Edit menu names the step.
    void undo() override
    {
        if (!apply_(before_, "Undo " + text().toStdString()))
            setObsolete(true);
    }

    void redo() override
    {
        // The stack redoes a command as it is pushed; the change is already in force.
        if (pushed_ && !apply_(after_, "Redo " + text().toStdString()))
            setObsolete(true);
        pushed_ = true;
    }

private:
    Apply apply_;
    RedactionSet before_;
    RedactionSet after_;
    bool pushed_ = false;
};

Transcript::OutputRange outputRange(TextRange range)
{
    return {range.location, range.length};
}

int64_t count(const RedactionSet& set)
{
    return static_cast<int64_t>(set.all().size());
}

// Whether any scalar of the text is a letter, mark or number.
bool hasLetterOrDigit(U16View text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t scalar = text[i];
        if (scalar >= 0xD800 && scalar < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            scalar = 0x10000 + ((scalar - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (isAlphanumeric(scalar))
            return true;
    }
    return false;
}

// The redacted mark whose shown text holds the whole selection: a selection of a redacted
// chip, which has nothing left to redact and whose redaction can only be put back.
std::optional<Transcript::RedactedMark> markHolding(const Transcript::RenderResult* render, TextRange selection)
{
    if (render == nullptr || selection.length <= 0)
        return std::nullopt;
    for (const Transcript::RedactedMark& mark : render->redactedMarks())
        if (mark.outputRange.location <= selection.location && selection.location + selection.length <= mark.outputRange.end())
            return mark;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> AppModel::redactionNotice(int64_t moved, int64_t wholeMessage, int64_t unchecked)
{
    std::string notice;
    if (moved == 1)
        notice = "A message changed after you redacted it. The redaction moved with its words.";
    else if (moved > 1)
        notice = std::to_string(moved) + " redactions moved with their words after their messages changed.";
    if (wholeMessage > 0 && !notice.empty())
        notice += " ";
    if (wholeMessage == 1)
        notice += "A redacted message changed and the redacted words are gone. Ostrel now hides the whole message.";
    else if (wholeMessage > 1)
        notice += std::to_string(wholeMessage) +
                  " redacted messages changed and the redacted words are gone. Ostrel now hides each whole message.";
    // The messages may be as they were: the key they were checked with is not to be had.
    if (unchecked > 0 && !notice.empty())
        notice += " ";
    if (unchecked == 1)
        notice += "Ostrel could not get its redaction key from the keyring, so it cannot check a redaction made "
                  "earlier. It hides the whole message.";
    else if (unchecked > 1)
        notice += "Ostrel could not get its redaction key from the keyring, so it cannot check " +
                  std::to_string(unchecked) + " redactions made earlier. It hides each whole message.";
    if (notice.empty())
        return std::nullopt;
    return notice;
}

void AppModel::installRedactions(std::shared_ptr<const RedactionStore::Messages> messages)
{
    setSelectedMessages(messages);
    if (!messages)
        return;
    const bool needsKey = redactionStore_.loadNeedsKey(*messages);
    if (redactionStepRunsNow(needsKey)) {
        loadRedactions(*messages);
        return;
    }
    // Until the saved redactions are in, the page shows nothing of this conversation: an
    // unredacted page would show what the user hid.
    redactionsAwaitKeyFor_ = messages;
    withRedactionKey(needsKey, {[this, messages](std::exception_ptr failure) {
                                    if (redactionsAwaitKeyFor_ == messages)
                                        redactionsAwaitKeyFor_ = nullptr;
                                    // The user has moved on; the next opening loads again.
                                    if (selectedMessages_ != messages)
                                        return;
                                    if (failure) {
                                        // Told once as the key failed; nothing can be matched.
                                        removeUndoActions();
                                        setRedactions(RedactionSet());
                                    } else
                                        loadRedactions(*messages);
                                    recompute();
                                },
                                std::nullopt, messages});
}

void AppModel::loadRedactions(const RedactionStore::Messages& messages)
{
    RedactionStore::Loaded loaded;
    try {
        loaded = redactionStore_.load(messages);
    } catch (const std::exception& failure) {
        // Without its key the store cannot match what was saved: nothing shows as redacted,
        // and the user is told why rather than left to trust an unredacted page.
        removeUndoActions();
        setRedactions(RedactionSet());
        redactionStoreFailed(failure);
        return;
    }
    // Steps made over another set would put that set back into this conversation.
    if (loaded.redactions != redactions_)
        removeUndoActions();
    setRedactions(loaded.redactions);
    if (std::optional<std::string> notice = redactionNotice(loaded.moved, loaded.wholeMessage, loaded.unchecked)) {
        setRedactionNotice(notice);
        if (announcer_ != nullptr)
            announcer_->announce(*notice);
    }
}

bool AppModel::redactionsAwaitKey() const
{
    return redactionsAwaitKeyFor_ != nullptr && redactionsAwaitKeyFor_ == selectedMessages_;
}

bool AppModel::redactionStepRunsNow(bool needsKey) const
{
    // A step never overtakes one that waits: a load after a save must read what it wrote.
    return redactionKeyWaiters_.empty() && (!needsKey || redactionStore_.secret().atHand());
}

void AppModel::withRedactionKey(bool needsKey, RedactionKeyWaiter waiter)
{
    if (redactionStepRunsNow(needsKey)) {
        waiter.step(nullptr);
        return;
    }
    redactionKeyWaiters_.push_back(std::move(waiter));
    fetchRedactionKey();
}

void AppModel::fetchRedactionKey()
{
    if (redactionKeyFetching_)
        return;
    redactionKeyFetching_ = true;
    // The first use of the secret store may start a helper process or wait for the user
    // to unlock the keyring: never on this thread.
    keyWork_([secret = redactionStore_.secret(), pools = &pools_, self = QPointer<AppModel>(this)] {
        std::exception_ptr failure;
        try {
            secret.key();
        } catch (...) {
            failure = std::current_exception();
        }
        pools->post(nullptr, [self, failure] {
            if (self)
                self->redactionKeyArrived(failure);
        });
    });
}

void AppModel::redactionKeyArrived(std::exception_ptr failure)
{
    redactionKeyFetching_ = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            redactionStoreFailed(error);
        } catch (...) {
        }
    }
    // Steps queued by these steps wait for a fetch of their own.
    std::vector<RedactionKeyWaiter> waiting = std::move(redactionKeyWaiters_);
    redactionKeyWaiters_.clear();
    for (RedactionKeyWaiter& waiter : waiting)
        waiter.step(failure);
}

void AppModel::flushRedactionSaves()
{
    std::vector<RedactionKeyWaiter> waiting = std::move(redactionKeyWaiters_);
    redactionKeyWaiters_.clear();
    for (const RedactionKeyWaiter& waiter : waiting) {
        if (!waiter.saving || !waiter.messages)
            continue;
        // Quitting may wait for the secret store; losing the user's redactions may not happen.
        try {
            redactionStore_.save(*waiter.saving, *waiter.messages);
        } catch (const std::exception& failure) {
            Log("redaction").error(std::string("redactions not saved at quit: ") + failure.what());
        }
    }
}

void AppModel::removeUndoActions()
{
    // The main window's stack holds only the model's redaction steps.
    if (undoStack_)
        undoStack_->clear();
}

const Transcript::RenderResult* AppModel::renderForScreen(const ColoredTranscript* shown) const
{
    // The model's own transcript is the one it published with the current rendering, for
    // the open conversation; any other (a view still showing an earlier rendering or
    // another conversation) could map a selection onto the wrong messages.
    if (shown != nullptr && shown != coloredTranscript_.get())
        return nullptr;
    return renderedResult_.get();
}

void AppModel::redact(TextRange selectedOutput, std::shared_ptr<const ColoredTranscript> shownIn)
{
    const Transcript::RenderResult* render = renderForScreen(shownIn.get());
    if (render == nullptr)
        return;
    addRedactions(render->redactions(outputRange(selectedOutput)));
}

void AppModel::addRedactions(const std::vector<Redaction>& found)
{
    if (found.empty())
        return;
    RedactionSet set = redactions_;
    for (const Redaction& redaction : found)
        set.add(redaction);
    setSelectionOutputRange(std::nullopt);
    commitRedactions(std::move(set), "Redact");
}

void AppModel::commitRedactions(RedactionSet set, const std::string& action)
{
    if (set == redactions_)
        return;
    RedactionSet before = redactions_;
    const int64_t countBefore = count(before);
    const int64_t countAfter = count(set);
    if (countAfter > countBefore)
        setUserRedactions(userRedactions_ + 1);
    applyRedactions(set);
    if (const std::optional<std::string> spoken = SpokenText::redactionChange(countBefore, countAfter))
        announceOnceShown(*spoken);
    // While Quick Copy has another conversation open, a step would outlive its place.
    const bool borrowedElsewhere = quickCopyReturn_ && quickCopyReturn_->id != selectedID_;
    if (undoStack_ && !borrowedElsewhere)
        registerRedactionUndo(std::move(before), std::move(set), action);
}

void AppModel::registerRedactionUndo(RedactionSet restoring, RedactionSet then, const std::string& action)
{
    RedactionUndo::Apply apply = [model = QPointer<AppModel>(this), id = selectedID_](const RedactionSet& set,
                                                                                      const std::string& spoken) {
        if (!model || model->selectedID_ != id)
            return false;
        model->applyRedactions(set);
        model->announceOnceShown(spoken);
        return true;
    };
    undoStack_->push(new RedactionUndo(std::move(apply), std::move(restoring), std::move(then), action));
}

void AppModel::applyRedactions(RedactionSet set)
{
    setRedactions(std::move(set));
    if (selectedMessages_)
        withRedactionKey(true, {[this, saving = redactions_, messages = selectedMessages_](std::exception_ptr failure) {
                                    // A failed key was told as it failed.
                                    if (!failure)
                                        saveRedactions(saving, *messages);
                                },
                                redactions_, selectedMessages_});
    recompute();
}

void AppModel::announceOnceShown(std::string text)
{
    if (announcer_ == nullptr)
        return;
    // The change renders the transcript and the review list again. Said meanwhile, the result
    // would reach a screen reader just before that burst of changes, in which it drops what is
    // not where the keyboard is: it is said once the page shows the change.
    redactionSpeech_ = WaitingSpeech{selectedID_, std::move(text)};
    speakShownRedaction();
}

void AppModel::speakShownRedaction()
{
    if (!redactionSpeech_ || isRenderingTranscript_)
        return;
    const WaitingSpeech waiting = *std::exchange(redactionSpeech_, std::nullopt);
    if (waiting.conversation == selectedID_ && announcer_ != nullptr)
        announcer_->announce(waiting.text);
}

void AppModel::saveRedactions(const RedactionSet& redactions, const RedactionStore::Messages& messages)
{
    try {
        redactionStore_.save(redactions, messages);
    } catch (const std::exception& failure) {
        redactionStoreFailed(failure);
    }
}

void AppModel::redactionStoreFailed(const std::exception& failure)
{
    setRedactionNotice(std::string(failure.what()));
    if (announcer_ != nullptr)
        announcer_->announce(failure.what());
}

void AppModel::updateSelection(TextRange range, std::shared_ptr<const ColoredTranscript> shownIn)
{
    setSelectionOutputRange(range.length > 0 ? std::optional(range) : std::nullopt);
    setSelectionSource(std::move(shownIn));
    if (armedUnredact_) {
        const int64_t start = armedUnredact_->outputRange.location;
        const int64_t end = armedUnredact_->outputRange.end();
        const bool stays = range.length > 0 ? range.location < end && start < range.location + range.length
                                            : start <= range.location && range.location <= end;
        if (!stays)
            setArmedUnredact(std::nullopt);
    }
    // Selecting a redacted chip arms it as a click on it does: from the keyboard or a screen
    // reader too, its Unredact button shows and its key puts it back.
    if (!armedUnredact_)
        if (std::optional<Transcript::RedactedMark> held = markHolding(renderForScreen(selectionSource_.get()), range))
            setArmedUnredact(std::move(held));
}

void AppModel::armUnredact(const Redaction& redaction)
{
    std::optional<Transcript::RedactedMark> armed;
    if (renderedResult_) {
        const auto& marks = renderedResult_->redactedMarks();
        const auto found = std::ranges::find_if(marks, [&](const Transcript::RedactedMark& mark) {
            return mark.redaction.guid == redaction.guid && mark.redaction.range == redaction.range;
        });
        if (found != marks.end())
            armed = *found;
    }
    setArmedUnredact(std::move(armed));
}

void AppModel::unredactArmed()
{
    if (!armedUnredact_)
        return;
    const Redaction redaction = armedUnredact_->redaction;
    setArmedUnredact(std::nullopt);
    RedactionSet set = redactions_;
    set.remove(redaction);
    commitRedactions(std::move(set), "Unredact");
}

std::optional<std::string> AppModel::redactButtonTitle() const
{
    if (!selectionOutputRange_ || selectionOutputRange_->length <= 0)
        return std::nullopt;
    const Transcript::RenderResult* render = renderForScreen(selectionSource_.get());
    if (render == nullptr || markHolding(render, *selectionOutputRange_))
        return std::nullopt;
    const std::vector<Redaction> found = render->redactions(outputRange(*selectionOutputRange_));
    if (found.empty())
        return std::nullopt;
    if (std::ranges::all_of(found, &Redaction::isWholeMessage))
        return found.size() == 1 ? "Redact Message" : "Redact Messages";
    return "Redact";
}

std::optional<std::string> AppModel::redactUnavailableNote() const
{
    if (!selectionOutputRange_ || redactButtonTitle() ||
        markHolding(renderForScreen(selectionSource_.get()), *selectionOutputRange_))
        return std::nullopt;
    // The text the model knows is that of its own transcript: the payload as shown, prompt
    // included. A selection in another transcript gets no note.
    if (selectionSource_ && selectionSource_ != coloredTranscript_)
        return std::nullopt;
    const U16String shown = toUtf16(payloadText_);
    if (shown.empty())
        return std::nullopt;
    const TextRange selection = *selectionOutputRange_;
    if (selection.location < 0 || selection.location + selection.length > static_cast<int64_t>(shown.size()))
        return std::nullopt;
    if (!hasLetterOrDigit(U16View(shown).substr(static_cast<size_t>(selection.location),
                                                static_cast<size_t>(selection.length))))
        return std::nullopt;
    const int64_t transcriptLength = renderedResult_ ? static_cast<int64_t>(renderedResult_->text().size()) : 0;
    if (selection.location < transcriptLength)
        return std::string("Only message text can be redacted. Ostrel removes flagged items from ") +
               (selectedIsGroup_ ? "names, the group name, and events" : "names and the header") +
               " for you. To hide names and numbers, turn on Use Person 1 and Person 2 in Settings.";
    return "The prompt cannot be redacted. Edit the prompt instead.";
}

void AppModel::redactAllDetected()
{
    RedactionSet set = redactions_;
    for (const DetectedSecret& secret : detectedSecrets_) {
        const Redaction redaction{secret.guid, secret.range};
        if (!redactions_.contains(redaction))
            set.add(redaction);
    }
    commitRedactions(std::move(set), "Redact All");
    setPendingExport(std::nullopt);
}

std::optional<AppModel::PromptFlag> AppModel::promptFlag() const
{
    const std::optional<std::string> body = renderedPromptBody();
    if (!body || renderedTranscript_.empty())
        return std::nullopt;
    // The prompt is checked as if it were one message of the owner's.
    MessageRecord record;
    record.guid = "prompt";
    record.date = Date::distantPast();
    record.speaker = "Me";
    record.text = *body;
    const std::vector<DetectedSecret> found = SecretDetector::detect(std::span(&record, 1), enabledDetectors_);
    if (found.empty())
        return std::nullopt;
    const U16String text = toUtf16(*body);
    const TextRange first{found.front().range.lower, found.front().range.length()};
    std::string item;
    if (first.location >= 0 && static_cast<size_t>(first.location + first.length) <= text.size())
        item = toUtf8(U16View(text).substr(static_cast<size_t>(first.location), static_cast<size_t>(first.length)));
    return PromptFlag{TextRange{static_cast<int64_t>(toUtf16(renderedTranscript_).size()) + 2,
                                static_cast<int64_t>(text.size())},
                      std::move(item), found.front().category};
}

void AppModel::reviewFirstSecret()
{
    std::optional<TextRange> target;
    std::optional<std::string> spoken;
    if (renderedResult_ && !renderedResult_->highlightMarks().empty()) {
        const std::vector<Transcript::HighlightMark>& marks = renderedResult_->highlightMarks();
        const Transcript::OutputRange first = marks.front().outputRange;
        target = TextRange{first.location, first.length};
        const U16String& text = renderedResult_->text();
        const std::string item = first.location >= 0 && static_cast<size_t>(first.end()) <= text.size()
                                     ? toUtf8(U16View(text).substr(static_cast<size_t>(first.location),
                                                                   static_cast<size_t>(first.length)))
                                     : std::string();
        spoken = SpokenText::reviewedItem(item, marks.front().category, 1, static_cast<int64_t>(marks.size()));
    } else if (const std::optional<PromptFlag> flagged = promptFlag()) {
        target = flagged->range;
        spoken = SpokenText::reviewedPromptItem(flagged->item, flagged->category);
    }
    setSelectionOutputRange(target);
    // The item is brought into view and selected there, wherever the reader stands.
    if (target)
        navigate(*target);
    setPendingExport(std::nullopt);
    setRenderEpoch(renderEpoch_ + 1);
    // The page takes the keyboard to the item; the reader hears what it is once there.
    if (spoken) {
        emit reviewShown();
        announceOnceShown(std::move(*spoken));
    }
}

void AppModel::navigate(TextRange range)
{
    setScrollTarget(range);
}

std::optional<std::string> AppModel::consumePendingFind()
{
    std::optional<std::string> find = pendingFind_;
    setPendingFind(std::nullopt);
    return find;
}

AppModel::ReviewMarks AppModel::reviewMarks() const
{
    if (!renderedResult_)
        return {};
    return {renderedResult_->highlightMarks(), renderedResult_->redactedMarks()};
}

}  // namespace ostrel
