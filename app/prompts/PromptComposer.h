#pragma once

// The small panel in which the user writes a prompt for the open conversation.

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace ostrel {

class AppModel;
class HeroButton;
class MotionValue;
class PromptCount;
class PromptField;

// The composer: the prompt field, "Save to My Prompts" with the character count, a "Name"
// field while saving, and Cancel and "Use Prompt". Everything it shows is the model's
// composer draft; the host shows it while the model's `composerShown` is on. Closing it
// any other way than Cancel, Escape or "Use Prompt" keeps the draft.
class PromptComposer : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 380;

    explicit PromptComposer(AppModel& model, QWidget* parent = nullptr);

    // Empties the draft and closes the composer (Cancel, Escape).
    void cancel();

    PromptField* field() const { return field_; }
    QLineEdit* nameField() const { return name_; }
    QCheckBox* saveBox() const { return save_; }
    HeroButton* useButton() const { return use_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showDraft();

    AppModel& model_;
    PromptField* field_;
    QCheckBox* save_;
    PromptCount* count_;
    QWidget* nameRow_;
    MotionValue* nameShown_ = nullptr;
    QLineEdit* name_;
    HeroButton* use_;
};

}  // namespace ostrel
