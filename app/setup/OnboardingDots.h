#pragma once

// The page dots between a setup page's buttons: one 6-point dot per step, the current one
// an 18-point accent capsule; read as "Step 2 of 4".

#include <QWidget>

namespace ostrel {

class MotionValue;

class OnboardingDots : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingDots(QWidget* parent = nullptr);

    void setState(int count, int current);
    int count() const { return count_; }
    int current() const { return current_; }
    QSize sizeHint() const override;

    static QString spoken(int count, int current);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_ = 0;
    int current_ = 0;
    MotionValue* position_;
};

}  // namespace ostrel
