/*
 * Turns the list of holes into outlines: cutoutPair picks the two rectangles that cutout rounds
 * into one path, while hit and hitRegion describe the area around the holes that keeps the clicks.
 */
#include "app/tour/TourShapes.h"

#include <algorithm>

namespace ostrel {

QPainterPath TourShapes::cutout(const QRectF& first, const QRectF& second, double radius, double outset)
{
    QPainterPath path;
    // Winding fill keeps overlapping or identical rectangles solid; a single hole arrives here
    // twice, and even-odd would cancel it out.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& rect : {first, second}) {
        if (!(rect.width() > smallest && rect.height() > smallest))
            continue;
        const QRectF grownRect = rect.adjusted(-outset, -outset, outset, outset);
        // A 100 by 20 hole with radius 12 and outset 6 grows to 112 by 32, so its corner is 16,
        // not 18.
        const double corner =
            std::min(std::min(grownRect.width(), grownRect.height()) / 2, std::max(0.0, radius + outset));
        path.addRoundedRect(grownRect, corner, corner);
    }
    return path;
}

std::pair<QRectF, QRectF> TourShapes::cutoutPair(const std::vector<QRectF>& holes, const QRectF& bounds)
{
    if (holes.empty()) {
        const QRectF none(bounds.center(), QSizeF(0, 0));
        return {none, none};
    }
    return {holes.front(), holes.back()};
}

QPainterPath TourShapes::hit(const QRectF& rect, const std::vector<QRectF>& holes)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(rect);
    std::vector<QRectF> added;
    for (const QRectF& hole : holes) {
        // Under even-odd fill the overlap of two holes would count as covered again and block
        // clicks, so the later hole is left out entirely.
        if (std::any_of(added.begin(), added.end(), [&](const QRectF& earlier) { return earlier.intersects(hole); }))
            continue;
        path.addRect(hole);
        added.push_back(hole);
    }
    return path;
}

QRegion TourShapes::hitRegion(const QRect& rect, const std::vector<QRectF>& holes)
{
    QRegion region(rect);
    std::vector<QRectF> added;
    for (const QRectF& hole : holes) {
        if (std::any_of(added.begin(), added.end(), [&](const QRectF& earlier) { return earlier.intersects(hole); }))
            continue;
        // Rounds outwards: a hole from x = 10.4 to 20.2 opens pixels 10 to 20.
        region -= hole.toAlignedRect().intersected(rect);
        added.push_back(hole);
    }
    return region;
}

}  // namespace ostrel
