#pragma once

// The chosen plan of the AI as a small menu button ("Plus plan"): pick another plan of the
// same AI, or read about the limits in Help. A click, a key and a screen reader's press all
// open the menu the same way, on the chosen plan.

#include <QToolButton>

class QMenu;

namespace ostrel {

class AppModel;

class PlanMenu final : public QToolButton {
    Q_OBJECT
public:
    explicit PlanMenu(AppModel& model, QWidget* parent = nullptr);

    QMenu* planMenu() const { return menu_; }
    // Opens the menu under the button, standing on the chosen plan.
    void openMenu();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void applyColor();

    AppModel& model_;
    QMenu* menu_;
};

}  // namespace ostrel
