#pragma once

// The Help window, "Ostrel Help", 780 by 560; its content comes with the help center.

#include <QWidget>

namespace ostrel {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{780, 560};
    HelpWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ostrel
