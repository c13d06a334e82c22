#pragma once

// The kit's on/off switch: a small capsule track, accent when on, with a round knob that
// slides across. A check box to screen readers, named by the row it sits in.

#include <QCheckBox>

namespace ostrel {

class MotionValue;

class Switch : public QCheckBox {
    Q_OBJECT
public:
    explicit Switch(const QString& accessibleName = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void moveKnob();

    MotionValue* knob_;  // 0 off … 1 on
};

}  // namespace ostrel
