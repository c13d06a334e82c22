#pragma once

// The Prompts tab of Settings without its widgets: which row is selected, and every change
// of the saved prompts as one undo step of the Settings window.

#include "app/model/AppModel.h"

#include "ostrelkit/base/Uuid.h"
#include "ostrelkit/prompts/Prompt.h"
#include "ostrelkit/prompts/PromptKind.h"
#include "ostrelkit/prompts/SavedPrompt.h"

#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class Scheduler;

// The Prompts tab's selection and edits. Every change of the saved list is saved by the bank
// at once; adding, deleting, moving and a change of kind are each one undo step, and the
// typing in a Name or prompt text between two selection changes is one more ("Edit Prompt").
// Without an undo stack the changes happen but cannot be undone.
class PromptsSettingsState final : public QObject {
    Q_OBJECT

public:
    // A row of either list: a saved prompt by its id, or a built-in prompt by its id.
    struct Row {
        enum class Kind { mine, ostrel };
        Kind kind = Kind::mine;
        Uuid savedId;
        std::string ostrelId;

        static Row mine(const Uuid& id) { return Row{Kind::mine, id, {}}; }
        static Row ostrel(std::string id) { return Row{Kind::ostrel, Uuid{}, std::move(id)}; }
        bool operator==(const Row&) const = default;
    };

    static constexpr const char* newPromptAction = "New Prompt";
    static constexpr const char* deletePromptAction = "Delete Prompt";
    static constexpr const char* movePromptAction = "Move Prompt";
    static constexpr const char* editPromptAction = "Edit Prompt";

    // `undoStack` is the Settings window's, the one the model registers prompt steps on.
    PromptsSettingsState(AppModel& model, Scheduler& scheduler, QUndoStack* undoStack, QObject* parent = nullptr);

    AppModel& model() const { return model_; }
    const std::vector<SavedPrompt>& savedPrompts() const;
    static const std::vector<Prompt>& ostrelPrompts();

    // ---- Selection
    const std::optional<Row>& selection() const { return selection_; }
    // The selection as one list shows it: none while the other list holds it.
    std::optional<Row> rowSelection(bool mine) const;
    // A click in a list: a row replaces the selection; none (an empty area) is ignored.
    void selectRow(const std::optional<Row>& row);
    const SavedPrompt* selectedSaved() const;
    const Prompt* selectedOstrel() const;
    // The saved prompt whose text takes the keyboard when its editor shows.
    const std::optional<Uuid>& focusText() const { return focusText_; }

    // ---- Fields of one saved prompt ("" or the given kind when the bank has no such id)
    std::string name(const Uuid& id) const;
    std::string text(const Uuid& id) const;
    PromptKind kind(const SavedPrompt& saved) const;
    // Typing: part of the open edit batch, which opens on the first write.
    void setName(const Uuid& id, const std::string& name);
    void setText(const Uuid& id, const std::string& text);
    // A step of its own, after the typing before it.
    void setKind(const SavedPrompt& saved, PromptKind kind);

    // ---- Operations
    void addPrompt();
    void add(SavedPrompt prompt);
    // By value: callers often pass an id that lives in the list it removes from.
    void deletePrompt(Uuid id);
    // Takes the prompts at `offsets` out, keeping their order, and puts them before the one
    // at `destination` in the list as it was (at the end when it equals the list's size).
    void move(std::vector<size_t> offsets, size_t destination);
    // "Edit a Copy" of a built-in prompt.
    void editCopy(const Prompt& prompt);
    void deleteSelected();
    void beginEditing();
    void finishEditing();
    bool editing() const { return editStart_.has_value(); }

    // The tab came on screen: select the first saved prompt when nothing is.
    void shown();
    // The saved list may have changed from outside (undo, redo, the composer): a selected
    // saved prompt that is gone gives way to the first one.
    void listMayHaveChanged();

Q_SIGNALS:
    void selectionChanged();
    // The saved list, or a field of one of its prompts, changed.
    void promptsChanged();

private:
    class Operation;
    void setSelection(std::optional<Row> row);
    void undoable(const char* action, const std::function<void(PromptBank&)>& change);
    Date now() const;

    AppModel& model_;
    Scheduler& scheduler_;
    QPointer<QUndoStack> undoStack_;
    std::optional<Row> selection_;
    std::optional<std::vector<SavedPrompt>> editStart_;
    std::optional<Uuid> focusText_;
    std::vector<Uuid> seenIds_;
    int operations_ = 0;
};

}  // namespace ostrel
