#pragma once

// The outlines the tour stage is drawn with: the cut-out punched into the dimming scrim
// (and stroked as the ring), and the hit area that lets clicks through the holes only.

#include <QPainterPath>
#include <QRectF>
#include <QRegion>

#include <vector>

namespace ostrel {

struct TourShapes {
    // Rectangles this small or smaller in either direction draw nothing.
    static constexpr double smallest = 0.5;
    // The ring's outset before it settles onto the holes.
    static constexpr double ringStartOutset = 10;

    // The first and second rectangles grown by `outset`, each with corner radius
    // `radius` + `outset` (0 when negative), at most half its shorter side.
    static QPainterPath cutout(const QRectF& first, const QRectF& second, double radius, double outset);
    // The holes the stage cuts for a list of holes: the first and the last one; with no
    // hole, two empty rectangles at the centre of `bounds`.
    static std::pair<QRectF, QRectF> cutoutPair(const std::vector<QRectF>& holes, const QRectF& bounds);
    // `rect` minus each hole that meets none added before it, filled even-odd.
    static QPainterPath hit(const QRectF& rect, const std::vector<QRectF>& holes);
    // The same area as whole pixels, for a widget mask.
    static QRegion hitRegion(const QRect& rect, const std::vector<QRectF>& holes);
};

}  // namespace ostrel
