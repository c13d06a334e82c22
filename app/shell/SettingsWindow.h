#pragma once

// The Settings window, "Ostrel Settings", fixed at 820 by 580: the settings tabs, opened at
// the tab the user last chose or was sent to, following that choice while it is open.

#include "app/shell/PreferencesView.h"

#include <QWidget>

namespace ostrel {

class AppModel;
class Settings;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(AppModel& model, Settings& settings, PreferencesView::Hooks hooks = {});

    // Shows the tab stored under "prefs.selectedTab".
    void showSelectedTab();
    PreferencesView* preferences() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Escape that nothing inside took closes the window, as Ctrl+W does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    PreferencesView* content_;
};

}  // namespace ostrel
