#pragma once

// The Prompts tab of the Settings window, whole.

#include "app/prompts/PromptsSettingsState.h"

#include <QWidget>

#include <functional>

class QListView;
class QStackedLayout;
class QToolButton;

namespace ostrel {

class PromptEditor;
class SavedPromptsListModel;
class Scheduler;

// The Prompts tab: "My Prompts" (reorder by dragging, Delete or Backspace deletes, a
// context menu with "Delete") with its bar of plus and minus buttons, "Ostrel Prompts"
// (a context menu with "Edit a Copy"), and on the right the editor of the selected saved
// prompt, the selected built-in prompt, or an invitation to write a first one. Every
// change is saved at once and is a step on the Settings window's undo stack.
class PromptsSettingsView : public QWidget {
    Q_OBJECT

public:
    // The preview of where a prompt goes after a transcript, made by the Settings window's
    // kit; none: no preview.
    struct PlacementPreview {
        QWidget* widget = nullptr;
        std::function<void(const QString& text)> setText;
    };
    using PlacementPreviewFactory = std::function<PlacementPreview(QWidget* parent)>;

    PromptsSettingsView(AppModel& model, Scheduler& scheduler, QUndoStack* undoStack,
                        PlacementPreviewFactory placementPreview = {}, QWidget* parent = nullptr);
    ~PromptsSettingsView() override;

    PromptsSettingsState& state() { return state_; }
    QListView* savedList() const { return savedList_; }
    QListView* ostrelList() const { return ostrelList_; }
    QToolButton* addButton() const { return addButton_; }
    QToolButton* deleteButton() const { return deleteButton_; }
    // The editor of the selected saved prompt, if one shows.
    PromptEditor* editor() const { return editor_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeLeftColumn();
    void showSelection();
    void showDetail();
    // Shows "No prompts yet" over the empty list, and gives the list that text to speak.
    void showNoPrompts();
    void showSavedMenu(const QPoint& at);
    void showOstrelMenu(const QPoint& at);

    PromptsSettingsState state_;
    PlacementPreviewFactory placementPreview_;
    SavedPromptsListModel* savedModel_ = nullptr;
    QListView* savedList_ = nullptr;
    QListView* ostrelList_ = nullptr;
    QWidget* noPrompts_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QWidget* detailHost_ = nullptr;
    QWidget* detail_ = nullptr;
    PromptEditor* editor_ = nullptr;
    std::optional<PromptsSettingsState::Row> detailRow_;
};

}  // namespace ostrel
