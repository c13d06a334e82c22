#pragma once

// What a paper picture's stage tells every piece on it: points per canvas unit, the canvas
// origin, whether the picture has landed, the pointer offset for parallax and the raise;
// and the geometry that places canvas rectangles on the stage.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace ostrel {

struct QuietStageState {
    double unit = 1;
    QPointF origin{0, 0};
    bool landed = true;
    QSizeF pointer{0, 0};
    double raise = 0;

    // Points per canvas unit that fit the whole canvas into a stage of `size`; 0 when either
    // has no usable size.
    static double unitFor(const QSizeF& size, const QRectF& canvas);
    // Where the scaled canvas sits inside a stage of `size`: centred, unit × canvas size.
    static QRectF canvasFrame(const QSizeF& size, const QRectF& canvas);
    // A hover location in a stage of `size` as a pointer offset, each part in −0.5…0.5.
    // Nothing when the stage has no size yet.
    static std::optional<QSizeF> pointerAt(const QPointF& location, const QSizeF& size);
    static double clampPointer(double value);

    // A rectangle in canvas units placed in the coordinates of the scaled canvas frame.
    QRectF cut(double x, double y, double width, double height) const;
    QRectF cut(const QRectF& rect) const { return cut(rect.x(), rect.y(), rect.width(), rect.height()); }
};

}  // namespace ostrel
