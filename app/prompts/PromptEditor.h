#pragma once

// The editor of one saved prompt in the Prompts tab, and the read-only view of a built-in one.

#include "app/prompts/PromptsSettingsView.h"

#include "ostrelkit/base/Uuid.h"

#include <QWidget>

class QButtonGroup;
class QLineEdit;

namespace ostrel {

class PromptCount;
class PromptField;
class PromptsSection;

// The editor of one saved prompt: "Prompt" with its count, the Name and the prompt text,
// then "What does this prompt need?" with the kind and its footer, then the placement
// preview. It always shows the bank's current values; typing goes to the state's edit
// batch, which the Name's Return and loss of focus and the text's end of editing close.
class PromptEditor : public QWidget {
    Q_OBJECT

public:
    PromptEditor(PromptsSettingsState& state, const Uuid& id,
                 const PromptsSettingsView::PlacementPreviewFactory& placementPreview, QWidget* parent = nullptr);

    const Uuid& id() const { return id_; }
    QLineEdit* nameField() const { return name_; }
    PromptField* textField() const { return text_; }
    PromptCount* count() const { return count_; }
    PromptsSection* kindSection() const { return kindSection_; }
    QButtonGroup* kinds() const { return kinds_; }

    // Shows the bank's current values.
    void refresh();

    static QString footer(PromptKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PromptsSettingsState& state_;
    Uuid id_;
    PromptCount* count_;
    QLineEdit* name_;
    PromptField* text_;
    PromptsSection* kindSection_;
    QButtonGroup* kinds_;
    PromptsSettingsView::PlacementPreview preview_;
};

// The read-only view of a built-in prompt: its title with "Edit a Copy", its body as stored
// (selectable), what it needs, then the placement preview.
class OstrelPromptDetail : public QWidget {
    Q_OBJECT

public:
    OstrelPromptDetail(PromptsSettingsState& state, const Prompt& prompt,
                       const PromptsSettingsView::PlacementPreviewFactory& placementPreview,
                       QWidget* parent = nullptr);
};

// The right column while nothing is selected: an invitation and "New Prompt".
class PromptsEmptyState : public QWidget {
    Q_OBJECT

public:
    explicit PromptsEmptyState(PromptsSettingsState& state, QWidget* parent = nullptr);
};

}  // namespace ostrel
