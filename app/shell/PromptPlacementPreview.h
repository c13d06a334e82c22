#pragma once

// The preview under a prompt being edited: the end of the group sample's rendering, faded,
// then the prompt, to show that the prompt comes after the transcript.

#include "app/shell/SettingsPreview.h"
#include "app/style/ColorScheme.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace ostrel {

class AppModel;

class PromptPlacementPreview : public QWidget {
    Q_OBJECT
public:
    // What stands for the prompt: the typed text trimmed and cut after its fourth line, or
    // the placeholder when nothing but white space was typed.
    struct Prompt {
        QString text;
        bool placeholder = false;
    };

    PromptPlacementPreview(AppModel& model, QWidget* parent = nullptr);

    // The last two lines that hold more than white space (fewer when fewer do).
    static std::vector<SettingsPreview::Line> tail(const std::vector<SettingsPreview::Line>& lines);
    static Prompt prompt(const QString& typed);
    static constexpr int promptLineLimit = 4;

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // Renders the tail again from the model's settings.
    void refresh();

protected:
    // The tail coloured again when the window takes another scheme (its palette changes with it).
    void changeEvent(QEvent* event) override;

private:
    AppModel& model_;
    QString text_;
    ColorScheme scheme_ = ColorScheme::light;  // the one the tail is coloured for
    QWidget* tailBox_;
    QLabel* prompt_;       // the typed prompt, in the primary colour
    QLabel* placeholder_;  // the placeholder, in the secondary colour
};

}  // namespace ostrel
