#pragma once

// The action bar's prompt menu: the selected prompt's title and icon (the saved check for a
// moment after a save to My Prompts), the shared prompt menu content, and the composer in
// a popup above the button while the model's composer is shown.

#include <QWidget>

// After the Qt headers: the tool that reads the headers for signals needs that order.
#include "app/platform/Scheduler.h"

#include <functional>
#include <string>

class QFrame;
class QMenu;

namespace ostrel {

class ActionBarMenuButton;
class AppModel;
class PromptMenuSaveBeat;

class PromptMenu : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> openSettings;  // opens Settings at the tab the model stored
        std::function<void(const std::string&)> announce;
        std::function<bool()> tourShowsStep;
    };

    PromptMenu(AppModel& model, Scheduler& scheduler, Hooks hooks, QWidget* parent = nullptr);
    ~PromptMenu() override;

    ActionBarMenuButton* button() const { return button_; }
    QMenu* menu() const { return menu_; }
    // The composer's popup while it is shown; null otherwise.
    QFrame* composerPopup() const { return popup_; }
    const PromptMenuSaveBeat& saveBeat() const { return *beat_; }
    void setIconOnly(bool iconOnly);
    int fullWidth() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void followComposer();

    AppModel& model_;
    Hooks hooks_;
    QMenu* menu_;
    ActionBarMenuButton* button_;
    PromptMenuSaveBeat* beat_;
    QFrame* popup_ = nullptr;
};

}  // namespace ostrel
