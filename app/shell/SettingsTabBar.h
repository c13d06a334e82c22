#pragma once

// The Settings window's tabs as the kit draws a toolbar of choices: each tab its symbol over
// its title, the chosen one on a soft accent capsule with the accent's edge, the others plain
// with a faint wash under the pointer. A tab bar to screen readers and the keyboard.

#include <QTabBar>

namespace ostrel {

class SettingsTabBar final : public QTabBar {
    Q_OBJECT
public:
    explicit SettingsTabBar(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ostrel
