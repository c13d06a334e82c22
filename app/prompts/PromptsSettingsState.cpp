/*
 * Holds which prompt is selected in the Prompts tab and turns edits of the saved prompts into undo
 * steps. Typing goes straight to the bank and keeps the list as it was before the first write;
 * that batch becomes one step when the selection changes, another operation begins or the view
 * closes it. The other edits run under an Operation and through undoable, which closes the batch,
 * changes the bank and registers the difference. Both paths end in listMayHaveChanged, which
 * replaces a selection whose prompt is gone and emits promptsChanged.
 */
#include "app/prompts/PromptsSettingsState.h"

#include "app/platform/Scheduler.h"

#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptLibrary.h"

#include <algorithm>

namespace ostrel {
namespace {

std::vector<Uuid> idsOf(const std::vector<SavedPrompt>& prompts)
{
    std::vector<Uuid> ids;
    ids.reserve(prompts.size());
    for (const SavedPrompt& prompt : prompts)
        ids.push_back(prompt.id);
    return ids;
}

}  // namespace

// An operation sets its own selection before the rule for vanished prompts looks at the
// list; the stack's report of the pushed step comes in between and is held back.
class PromptsSettingsState::Operation {
public:
    // A count rather than a flag, so that with nested operations the outermost one reports.
    explicit Operation(PromptsSettingsState& state) : state_(state) { ++state_.operations_; }
    ~Operation()
    {
        // Runs on early returns too, so deletePrompt can leave halfway and the check still happens
        // once the bank and the selection agree.
        if (--state_.operations_ == 0)
            state_.listMayHaveChanged();
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    PromptsSettingsState& state_;
};

PromptsSettingsState::PromptsSettingsState(AppModel& model, Scheduler& scheduler, QUndoStack* undoStack,
                                           QObject* parent)
    : QObject(parent), model_(model), scheduler_(scheduler), undoStack_(undoStack),
      seenIds_(idsOf(model.promptBank().prompts()))
{
    // Undo and redo replace the list without passing through here; so does the composer's
    // "Save to My Prompts".
    if (undoStack_)
        connect(undoStack_, &QUndoStack::indexChanged, this, &PromptsSettingsState::listMayHaveChanged);
    connect(&model_, &AppModel::promptSaveBeatChanged, this, &PromptsSettingsState::listMayHaveChanged);
}

const std::vector<SavedPrompt>& PromptsSettingsState::savedPrompts() const
{
    return model_.promptBank().prompts();
}

const std::vector<Prompt>& PromptsSettingsState::ostrelPrompts()
{
    return PromptLibrary::shared().prompts;
}

Date PromptsSettingsState::now() const
{
    return scheduler_.currentDate();
}

// ---- Selection

std::optional<PromptsSettingsState::Row> PromptsSettingsState::rowSelection(bool mine) const
{
    // `mine` names the list that asks: a selected built-in prompt gives none for true and itself
    // for false.
    if (!selection_ || (selection_->kind == Row::Kind::mine) != mine)
        return std::nullopt;
    return selection_;
}

void PromptsSettingsState::selectRow(const std::optional<Row>& row)
{
    if (row)
        setSelection(*row);
}

void PromptsSettingsState::setSelection(std::optional<Row> row)
{
    if (row == selection_)
        return;
    // The new row is in place before the typing is closed: registering that step can come back
    // through the stack's indexChanged, and listeners of promptsChanged then read the new
    // selection.
    selection_ = std::move(row);
    finishEditing();
    // A pending request for the keyboard survives only the selection of the prompt it names, so
    // add sets focusText_ before it selects.
    if (!selection_ || selection_->kind != Row::Kind::mine || selection_->savedId != focusText_)
        focusText_.reset();
    Q_EMIT selectionChanged();
}

const SavedPrompt* PromptsSettingsState::selectedSaved() const
{
    if (!selection_ || selection_->kind != Row::Kind::mine)
        return nullptr;
    // Null as well when the bank no longer has the selected id.
    return model_.promptBank().prompt(selection_->savedId);
}

const Prompt* PromptsSettingsState::selectedOstrel() const
{
    if (!selection_ || selection_->kind != Row::Kind::ostrel)
        return nullptr;
    const auto& prompts = ostrelPrompts();
    const auto found =
        std::find_if(prompts.begin(), prompts.end(), [&](const Prompt& p) { return p.id == selection_->ostrelId; });
    return found == prompts.end() ? nullptr : &*found;
}

// ---- Fields

std::string PromptsSettingsState::name(const Uuid& id) const
{
    const SavedPrompt* saved = model_.promptBank().prompt(id);
    return saved ? saved->name : std::string();
}

std::string PromptsSettingsState::text(const Uuid& id) const
{
    const SavedPrompt* saved = model_.promptBank().prompt(id);
    return saved ? saved->text : std::string();
}

PromptKind PromptsSettingsState::kind(const SavedPrompt& saved) const
{
    const SavedPrompt* current = model_.promptBank().prompt(saved.id);
    return current ? current->kind : saved.kind;
}

void PromptsSettingsState::setName(const Uuid& id, const std::string& name)
{
    // Must come before the update, or the batch would start from a list that already holds the
    // first change.
    beginEditing();
    model_.promptBank().update(id, now(), [&](SavedPrompt& prompt) { prompt.name = name; });
    model_.syncSelectedPrompt();
    // No Operation is open for typing, so promptsChanged goes out with the write itself.
    listMayHaveChanged();
}

void PromptsSettingsState::setText(const Uuid& id, const std::string& text)
{
    beginEditing();
    model_.promptBank().update(id, now(), [&](SavedPrompt& prompt) { prompt.text = text; });
    model_.syncSelectedPrompt();
    listMayHaveChanged();
}

void PromptsSettingsState::setKind(const SavedPrompt& saved, PromptKind kind)
{
    const Operation operation(*this);
    // Copied because `saved` may refer into the very list that the update changes.
    const Uuid id = saved.id;
    undoable(editPromptAction, [&](PromptBank& bank) {
        bank.update(id, now(), [&](SavedPrompt& prompt) { prompt.kind = kind; });
    });
}

// ---- Operations

void PromptsSettingsState::undoable(const char* action, const std::function<void(PromptBank&)>& change)
{
    // Typing still open becomes its own step first. The snapshot below then includes it, so
    // undoing this change does not take the typing back as well.
    finishEditing();
    QUndoStack* stack = undoStack_;
    const AppModel::PromptsSnapshot before = model_.promptsSnapshot();
    change(model_.promptBank());
    model_.syncSelectedPrompt();
    // A change that left the list equal, such as setting the kind it already has or dropping a row
    // where it was, adds no empty step.
    if (stack && model_.promptBank().prompts() != before.prompts)
        model_.registerPromptsUndo(before, action);
}

void PromptsSettingsState::addPrompt()
{
    const Date at = now();
    add(SavedPrompt{Uuid::random(), {}, {}, PromptKind::holistic, at, at});
}

void PromptsSettingsState::add(SavedPrompt prompt)
{
    const Operation operation(*this);
    // Taken now, since the prompt is moved into the list below.
    const Uuid id = prompt.id;
    undoable(newPromptAction, [&](PromptBank& bank) {
        std::vector<SavedPrompt> list = bank.prompts();
        list.push_back(std::move(prompt));
        bank.commit(std::move(list));
    });
    // Set ahead of the selection, which drops a focus request for another prompt. selectionChanged
    // goes out here, before the promptsChanged at the end of the operation.
    focusText_ = id;
    setSelection(Row::mine(id));
}

void PromptsSettingsState::deletePrompt(Uuid id)
{
    const Operation operation(*this);
    std::vector<Uuid> remaining = idsOf(savedPrompts());
    const auto found = std::find(remaining.begin(), remaining.end(), id);
    // The place is found before the removal so that a neighbour can be selected after it. In A B
    // C, deleting B (1) selects C, which moved up to 1; deleting C (2) is clamped to 1 and selects
    // B.
    const size_t index = found == remaining.end() ? 0 : static_cast<size_t>(found - remaining.begin());
    std::erase(remaining, id);
    undoable(deletePromptAction, [&](PromptBank& bank) { bank.remove(id); });
    // Deleting a row that is not selected, as the context menu can, leaves the selection alone.
    if (selection_ != Row::mine(id))
        return;
    if (remaining.empty())
        setSelection(std::nullopt);
    else
        setSelection(Row::mine(remaining[std::min(index, remaining.size() - 1)]));
}

void PromptsSettingsState::move(std::vector<size_t> offsets, size_t destination)
{
    const Operation operation(*this);
    undoable(movePromptAction, [&](PromptBank& bank) {
        const std::vector<SavedPrompt>& list = bank.prompts();
        // Sorted for the binary search below; duplicates and offsets past the end are dropped.
        std::sort(offsets.begin(), offsets.end());
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        std::erase_if(offsets, [&](size_t offset) { return offset >= list.size(); });
        destination = std::min(destination, list.size());
        std::vector<SavedPrompt> moved;
        std::vector<SavedPrompt> rest;
        // `destination` counts in the old list, so the insertion point is the number of rows
        // before it that stay. In A B C D, moving offset 0 to 3 leaves B C D with B and C before
        // the point: insertAt is 2 and the result B C A D.
        size_t insertAt = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const bool taken = std::binary_search(offsets.begin(), offsets.end(), i);
            (taken ? moved : rest).push_back(list[i]);
            if (!taken && i < destination)
                ++insertAt;
        }
        rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(insertAt), moved.begin(), moved.end());
        bank.commit(std::move(rest));
    });
}

void PromptsSettingsState::editCopy(const Prompt& prompt)
{
    add(SavedPrompt::copyOf(prompt, now()));
}

void PromptsSettingsState::deleteSelected()
{
    if (selection_ && selection_->kind == Row::Kind::mine)
        deletePrompt(selection_->savedId);
}

void PromptsSettingsState::beginEditing()
{
    // Later writes keep the first snapshot, which makes a run of typing one step.
    if (!editStart_)
        editStart_ = savedPrompts();
}

void PromptsSettingsState::finishEditing()
{
    if (!editStart_)
        return;
    std::vector<SavedPrompt> start = std::move(*editStart_);
    // The batch is closed before the step is registered, because the stack's report can lead back
    // here through setSelection and must find nothing open.
    editStart_.reset();
    // Typing that ended where it began leaves no step. Without a stack the batch is just dropped.
    if (undoStack_ && savedPrompts() != start)
        model_.registerPromptsUndo(AppModel::PromptsSnapshot{std::move(start), model_.selectedPrompt()},
                                   editPromptAction);
}

void PromptsSettingsState::shown()
{
    if (!selection_ && !savedPrompts().empty())
        setSelection(Row::mine(savedPrompts().front().id));
}

void PromptsSettingsState::listMayHaveChanged()
{
    if (operations_ > 0)
        return;
    std::vector<Uuid> ids = idsOf(savedPrompts());
    if (ids != seenIds_) {
        // Stored before the selection changes, so that a nested call compares equal and does not
        // repair it twice. A mere reorder also lands here but keeps the selection, as its id is
        // still found.
        seenIds_ = std::move(ids);
        if (selection_ && selection_->kind == Row::Kind::mine &&
            std::find(seenIds_.begin(), seenIds_.end(), selection_->savedId) == seenIds_.end())
            setSelection(seenIds_.empty() ? std::nullopt : std::optional<Row>(Row::mine(seenIds_.front())));
    }
    // Sent even when the ids are the same, since a name, text or kind may differ.
    Q_EMIT promptsChanged();
}

}  // namespace ostrel
