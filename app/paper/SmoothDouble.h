#pragma once

// An image stretched to twice its width and height with the raster engine's smooth scaling,
// made directly so that it can then be copied onto the screen on whole pixels.

#include <QImage>

namespace ostrel::SmoothDouble {

// How many pixels are worked out at once: as many as the processor allows (eight or four),
// four, or one.
enum class Lanes { widest, four, one };

// Rows of `image` (premultiplied ARGB32) at twice its size, from row `top` of the doubled
// image on, written into `out` (twice as wide as `image`, premultiplied ARGB32) from its first
// row down, as many as it holds or as there are; returns how many. Each new pixel mixes the
// nearest of `image`, with the engine's weights (about a quarter and three quarters) and
// rounding and its edges held: the same pixels as drawing `image` smoothly into a rectangle
// of twice its size on whole pixels.
int rowsInto(const QImage& image, int top, QImage& out, Lanes lanes = Lanes::widest);

// All of `image` doubled, at twice its pixel ratio; a null image for an image of another
// format or a null one.
QImage of(const QImage& image, Lanes lanes = Lanes::widest);

}  // namespace ostrel::SmoothDouble
