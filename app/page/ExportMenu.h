#pragma once

// The action bar's export menu: every other way to take the transcript out of the page,
// laid out for the hero as it is now, with its section titles always visible. While the
// hero copies it is where a saved file's distill lands.

#include <QWidget>

class QMenu;

namespace ostrel {

class ActionBarMenuButton;
class AppModel;

class ExportMenu : public QWidget {
    Q_OBJECT
public:
    explicit ExportMenu(AppModel& model, QWidget* parent = nullptr);

    ActionBarMenuButton* button() const { return button_; }
    QMenu* menu() const { return menu_; }
    void setIconOnly(bool iconOnly);
    void setAcknowledged(bool acknowledged);
    int fullWidth() const;
    // Fills the menu for the hero as it is now; done each time the menu is about to show.
    void fill();

private:
    AppModel& model_;
    QMenu* menu_;
    ActionBarMenuButton* button_;
    bool acknowledged_ = false;
};

}  // namespace ostrel
