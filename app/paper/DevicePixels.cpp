/*
 * Works out how a painter's coordinates relate to device pixels and uses that to place images
 * unscaled. Everything rests on evenScale, which accepts only transforms that move and scale
 * equally on both axes; copy refuses the rest, so its caller needs another way to draw when it
 * returns false.
 */
#include "app/paper/DevicePixels.h"

#include <cmath>

namespace ostrel::DevicePixels {

namespace {

std::optional<double> evenScale(const QTransform& t)
{
    // Qt orders transform types by complexity, so anything above TxScale turns, shears or
    // projects.
    if (t.type() > QTransform::TxScale)
        return std::nullopt;
    const double s = t.m11();
    // Written as a negation so that NaN fails too, along with mirrored and zero scales.
    if (!(s > 0) || !std::isfinite(s) || !qFuzzyCompare(s, t.m22()))
        return std::nullopt;
    return s;
}

}  // namespace

std::optional<double> scale(const QPainter& painter)
{
    return evenScale(painter.deviceTransform());
}

double baseScale(const QPainter& painter)
{
    const QTransform world = painter.worldTransform();
    if (world.isInvertible()) {
        // Taking the world transform out leaves the part below it: a zoom of 3 on a device of
        // ratio 2 has a device scale of 6, and 2 remains.
        if (const std::optional<double> s = evenScale(world.inverted() * painter.deviceTransform()))
            return *s;
    }
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

bool copy(QPainter& painter, const QPointF& topLeft, const QImage& image)
{
    const QTransform toDevice = painter.deviceTransform();
    const QTransform world = painter.worldTransform();
    if (!evenScale(toDevice) || !world.isInvertible())
        return false;
    const QPointF mapped = toDevice.map(topLeft);
    // Keeps the rounded corner well within int, and NaN fails the comparison as well.
    if (!(std::abs(mapped.x()) < 1e8) || !(std::abs(mapped.y()) < 1e8))
        return false;
    // An empty image counts as copied, but only once the coordinates have passed the checks above.
    if (image.isNull())
        return true;
    // Undo whatever lies between the painter's untransformed coordinates and the device, so
    // that the image's pixels are the device's.
    const QTransform base = world.inverted() * toDevice;
    if (!base.isInvertible())
        return false;
    // At scale 2, a left edge of 10.3 maps to 20.6 and lands on pixel 21.
    const QPoint corner(static_cast<int>(std::lround(mapped.x())), static_cast<int>(std::lround(mapped.y())));
    // A view of the same pixels at ratio 1: the painter then neither scales nor resamples it.
    const QImage pixels = image.devicePixelRatio() == 1
                              ? image
                              : QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                                       image.format());
    painter.save();
    // This cancels the base transform, so one unit is one device pixel while the image is drawn.
    painter.setWorldTransform(base.inverted());
    painter.drawImage(QPointF(corner), pixels);
    painter.restore();
    return true;
}

}  // namespace ostrel::DevicePixels
