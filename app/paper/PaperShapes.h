#pragma once

// The outlines the paper pieces are cut in, each drawn into the rectangle it is given:
// rounded polygons, message cards, folded flaps, arrows, the padlock's shackle and keyhole,
// the copper drop, and rectangles with continuous corners.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace ostrel::PaperShapes {

// A closed polygon whose corner i is rounded by radii[i mod radii.size()] (sharp at 0 or
// less). Fewer than three points, or no radii, give the empty path.
QPainterPath polygon(const std::vector<QPointF>& points, const std::vector<double>& radii);

// The corner of a tangent arc at `corner` towards `next`, continuing `path` from its
// current point: a line to where the circle of `radius` touches, then the arc.
void tangentArc(QPainterPath& path, const QPointF& corner, const QPointF& next, double radius);

// A rectangle whose corners flow into the sides (no sudden change of curvature), each
// corner with its own radius; radii are limited to half the shorter side.
QPainterPath continuousRect(const QRectF& rect, double topLeft, double topRight, double bottomRight,
                            double bottomLeft);
QPainterPath continuousRect(const QRectF& rect, double radius);
QPainterPath circle(const QRectF& rect);

// Points and radii given in `box` units, stretched onto `rect` (radii by the horizontal scale).
struct PaperPolygon {
    QRectF box;
    std::vector<QPointF> points;
    std::vector<double> radii;

    QPainterPath path(const QRectF& rect) const;
};

struct CardShape {
    double radius = 0;
    double tail = 0;
    double fold = 0;

    QPainterPath path(const QRectF& rect) const;
};

struct FoldFlap {
    double radius = 0;
    QPainterPath path(const QRectF& rect) const;
};

struct ArrowShape {
    double shaft = 0.5;
    double head = 0.5;
    double corner = 0;
    QPainterPath path(const QRectF& rect) const;
};

struct ShackleShape {
    double thickness = 0.2;
    double rightLeg = 1;
    QPainterPath path(const QRectF& rect) const;
};

struct KeyholeShape {
    double stem = 0.5;
    QPainterPath path(const QRectF& rect) const;
};

struct DropShape {
    QPainterPath path(const QRectF& rect) const;
};

// Whether a rectangle can be drawn at all: finite, both sides above zero.
bool drawable(const QRectF& rect);

}  // namespace ostrel::PaperShapes
