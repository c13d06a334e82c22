#pragma once

// Puts images onto a painter's device pixel for pixel: the device's scale as the painter
// sees it, and a copy of an image placed on the nearest whole device pixel.

#include <QImage>
#include <QPainter>
#include <QPointF>

#include <optional>

namespace ostrel::DevicePixels {

// Device pixels per unit of the painter's current coordinates, when they only scale evenly
// and move; nothing when they turn, shear or stretch unevenly.
std::optional<double> scale(const QPainter& painter);

// Device pixels per point of the painter's untransformed coordinates (a widget rendered into
// an image of another ratio included), else the device's own ratio.
double baseScale(const QPainter& painter);

// `image`'s pixels copied onto the device with their top-left corner on the whole device
// pixel nearest to `topLeft` (in the painter's current coordinates), under the painter's
// clip and opacity. Copied, never resampled: the raster engine blends it on the calling
// thread. Its own pixel ratio is not looked at. False, and nothing drawn, when the painter's
// coordinates are not an even scale and move, or the place lies out of reach.
bool copy(QPainter& painter, const QPointF& topLeft, const QImage& image);

}  // namespace ostrel::DevicePixels
