#pragma once

// Shrinks a button to 96 % about its centre while it is held down (not under Reduce
// Motion), moving with the snap spring. The button applies it to its painter.

#include <QObject>
#include <QRectF>

class QAbstractButton;
class QPainter;

namespace ostrel {

class MotionValue;

class PressScaleEffect : public QObject {
    Q_OBJECT
public:
    explicit PressScaleEffect(QAbstractButton* button);

    static double scaleFor(bool pressed, bool reduceMotion) { return pressed && !reduceMotion ? 0.96 : 1.0; }

    double scale() const;
    // Scales what is painted next about the centre of `rect`.
    void apply(QPainter& painter, const QRectF& rect) const;

private:
    void follow();

    QAbstractButton* button_;
    MotionValue* scale_;
};

}  // namespace ostrel
