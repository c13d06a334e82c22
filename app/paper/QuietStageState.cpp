/*
 * Pure geometry between canvas units, stage points and pointer offsets; sizes that are not finite
 * and positive give a unit of 0 or no pointer at all.
 */
#include "app/paper/QuietStageState.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

bool usable(double value)
{
    return std::isfinite(value) && value > 0;
}

}  // namespace

double QuietStageState::unitFor(const QSizeF& size, const QRectF& canvas)
{
    if (!usable(size.width()) || !usable(size.height()) || !usable(canvas.width()) || !usable(canvas.height()))
        return 0;
    return std::min(size.width() / canvas.width(), size.height() / canvas.height());
}

QRectF QuietStageState::canvasFrame(const QSizeF& size, const QRectF& canvas)
{
    const double unit = unitFor(size, canvas);
    const QSizeF scaled(canvas.width() * unit, canvas.height() * unit);
    return {QPointF((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2), scaled};
}

double QuietStageState::clampPointer(double value)
{
    if (!(value > -0.5))  // also catches NaN
        return -0.5;
    return std::min(value, 0.5);
}

std::optional<QSizeF> QuietStageState::pointerAt(const QPointF& location, const QSizeF& size)
{
    if (!usable(size.width()) || !usable(size.height()))
        return std::nullopt;
    // The middle of the stage is 0: x 75 in a width of 100 gives 0.25.
    return QSizeF(clampPointer(location.x() / size.width() - 0.5), clampPointer(location.y() / size.height() - 0.5));
}

QRectF QuietStageState::cut(double x, double y, double width, double height) const
{
    const double w = width * unit;
    const double h = height * unit;
    // Scaled about its centre, relative to the canvas origin. With unit 2 and origin (10, 0),
    // cut(30, 20, 40, 10) has its centre at (80, 50) and becomes (40, 40, 80, 20).
    const QPointF centre((x + width / 2 - origin.x()) * unit, (y + height / 2 - origin.y()) * unit);
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

}  // namespace ostrel
