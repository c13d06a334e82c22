#pragma once

// The numbered badge of setup's steps and pills: a digit in the accent colour on a faint
// accent disc, 24 × 24, hidden from screen readers (the step's text says it all).

#include <QWidget>

namespace ostrel {

class SetupNumber : public QWidget {
    Q_OBJECT
public:
    explicit SetupNumber(int number, QWidget* parent = nullptr);

    int number() const { return number_; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
};

}  // namespace ostrel
