#pragma once

// The page dots between a setup page's buttons: one 6-point dot per step, the current one
// an 18-point accent capsule that glides to the next step's cell; read as "Step 2 of 4".

#include <QRectF>
#include <QWidget>

#include <vector>

namespace ostrel {

class MotionValue;

class OnboardingDots : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingDots(QWidget* parent = nullptr);

    // A change of the current step glides the highlight there (settle, or the reduced
    // curve under Reduce Motion); a new count or a step outside the dots jumps.
    void setState(int count, int current);
    int count() const { return count_; }
    int current() const { return current_; }
    QSize sizeHint() const override;
    // Whether the highlight is on its way to the current step.
    bool gliding() const;

    static QString spoken(int count, int current);

    // Where the dots lie with the highlight at `position` (a step, or part way between two):
    // the cells from the left edge, and the highlight, empty when it lies outside the dots.
    struct Layout {
        std::vector<QRectF> cells;
        QRectF highlight;
    };
    static Layout layout(int count, double position);
    // The highlight as it is drawn now, in the widget.
    QRectF highlight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF origin() const;

    int count_ = 0;
    int current_ = 0;
    MotionValue* position_;
};

}  // namespace ostrel
