#pragma once

// The Help window, "Ostrel Help", 780 by 560: the help center's view of the articles.

#include <QWidget>

namespace ostrel {

class HelpView;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{780, 560};
    HelpWindow();

    HelpView* view() const { return view_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HelpView* view_;
};

}  // namespace ostrel
