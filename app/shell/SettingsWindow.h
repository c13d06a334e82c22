#pragma once

// The Settings window, "Ostrel Settings", fixed at 820 by 580; its tabs come with the
// settings issue and open at the tab the user last chose or was sent to.

#include <QWidget>

namespace ostrel {

class PendingScreen;
class Settings;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{820, 580};
    explicit SettingsWindow(const Settings& settings);

    // Shows the tab stored under "prefs.selectedTab".
    void showSelectedTab();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Settings& settings_;
    PendingScreen* content_;
};

}  // namespace ostrel
