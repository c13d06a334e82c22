#pragma once

// The chosen plan of the AI as a small menu button ("Plus plan"): pick another plan of the
// same AI, or read about the limits in Help.

#include <QToolButton>

class QMenu;

namespace ostrel {

class AppModel;

class PlanMenu final : public QToolButton {
    Q_OBJECT
public:
    explicit PlanMenu(AppModel& model, QWidget* parent = nullptr);

    QMenu* planMenu() const { return menu_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void applyColor();

    AppModel& model_;
    QMenu* menu_;
};

}  // namespace ostrel
