#pragma once

// One segment of a Segments control: a button of its own, so that it takes focus and a
// screen reader meets it as a radio button of the control's group, the selected one checked.

#include <QAbstractButton>

namespace ostrel {

class MotionValue;
class PressScaleEffect;
class Segments;

class SegmentButton : public QAbstractButton {
    Q_OBJECT
public:
    SegmentButton(Segments* owner, int index);

    int index() const { return index_; }
    bool isSelectedSegment() const;
    // The faint hover highlight, 0 to 1 as it fades in and out.
    double hoverLevel() const;
    void setHoverShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Segments* owner_;
    int index_;
    MotionValue* hover_;
    PressScaleEffect* pressScale_;
};

}  // namespace ostrel
