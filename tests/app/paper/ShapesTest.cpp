// The paper outlines: rounded polygons, stretched polygons, cards, flaps, arrows, the
// shackle, the keyhole and the drop.

#include "app/paper/PaperShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

using namespace PaperShapes;

// Whether the outline passes within `tolerance` of `point`.
bool touches(const QPainterPath& path, const QPointF& point, double tolerance = 0.05)
{
    QPainterPath probe;
    probe.addEllipse(point, tolerance, tolerance);
    QPainterPathStroker stroker;
    stroker.setWidth(tolerance);
    return stroker.createStroke(path).intersects(probe);
}

TEST(PaperShapes, PolygonNeedsThreePointsAndARadius)
{
    EXPECT_TRUE(polygon({{0, 0}, {10, 0}}, {5}).isEmpty());
    EXPECT_TRUE(polygon({{0, 0}, {10, 0}, {10, 10}}, {}).isEmpty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(polygon({{0, 0}, {nan, 0}, {10, 10}}, {1}).isEmpty());
}

TEST(PaperShapes, PolygonRadiiRepeatAndZeroKeepsACornerSharp)
{
    const std::vector<QPointF> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const QPainterPath alternating = polygon(square, {0, 4});
    EXPECT_TRUE(touches(alternating, {0, 0}));
    EXPECT_FALSE(touches(alternating, {100, 0}));
    EXPECT_TRUE(touches(alternating, {100, 100}));
    EXPECT_FALSE(touches(alternating, {0, 100}));
    // The rounded corner is a quarter circle of radius 4: its middle lies 4(√2−1) in.
    const double in = 4 - 4 / std::sqrt(2.0);
    EXPECT_TRUE(touches(alternating, {100 - in, in}, 0.1));

    const QPainterPath allRound = polygon(square, {5});
    for (const QPointF& corner : square)
        EXPECT_FALSE(touches(allRound, corner));
    EXPECT_TRUE(touches(allRound, {50, 0}));
}

TEST(PaperShapes, PaperPolygonStretchesPointsAndScalesRadiiHorizontally)
{
    const PaperPolygon shape{QRectF(0, 0, 100, 50), {{0, 0}, {50, 25}, {0, 50}}, {0, 3, 0}};
    const QRectF rect(10, 20, 200, 200);
    const QPainterPath sharp = PaperPolygon{shape.box, shape.points, {0}}.path(rect);
    EXPECT_TRUE(touches(sharp, {110, 120}));
    // Radius 3 in box units is 6 points here: the corner at (110, 120) is cut off.
    const QPainterPath rounded = shape.path(rect);
    EXPECT_FALSE(touches(rounded, {110, 120}, 0.3));
    EXPECT_TRUE((PaperPolygon{QRectF(0, 0, 0, 50), shape.points, {1}}.path(rect).isEmpty()));
}

TEST(PaperShapes, CardBodyTailAndFold)
{
    const QRectF rect(0, 0, 200, 100);
    const QPainterPath plain = CardShape{80, 0, 0}.path(rect);
    // The radius is limited to half the height.
    EXPECT_EQ(plain.boundingRect(), rect);
    EXPECT_TRUE(touches(plain, {100, 0}));
    EXPECT_FALSE(touches(plain, {0, 0}));

    // A 20-point tail: body 80 high, tip at (12, 100) (0.15 of the body's height), its
    // point rounded by 2.4, which on so sharp a point lifts the tip a little.
    const QPainterPath tailed = CardShape{10, 20, 0}.path(rect);
    EXPECT_GT(tailed.boundingRect().bottom(), 96.5);
    EXPECT_LT(tailed.boundingRect().bottom(), 100);
    EXPECT_TRUE(tailed.contains(QPointF(14.5, 95)));
    EXPECT_FALSE(tailed.contains(QPointF(30, 95)));
    EXPECT_TRUE(touches(tailed, {100, 80}, 0.2));
    EXPECT_FALSE(tailed.contains(QPointF(100, 90)));

    // A 10-point fold cuts the corner along (189, 0)…(200, 11).
    const QPainterPath folded = CardShape{4, 0, 10}.path(rect);
    EXPECT_FALSE(folded.contains(QPointF(197, 3)));
    EXPECT_TRUE(folded.contains(QPointF(185, 3)));
    EXPECT_TRUE(folded.contains(QPointF(197, 15)));

    EXPECT_TRUE((CardShape{10, 20, 5}.path(QRectF(0, 0, std::nan(""), 10)).isEmpty()));
}

TEST(PaperShapes, FlapArrowShackleKeyholeAndDrop)
{
    const QPainterPath flap = FoldFlap{0}.path(QRectF(0, 0, 50, 50));
    EXPECT_TRUE(flap.contains(QPointF(10, 40)));
    EXPECT_FALSE(flap.contains(QPointF(40, 10)));

    const QRectF box(0, 0, 130, 116);
    const QPainterPath arrow = ArrowShape{1, 0.4, 0}.path(box);
    // Shaft as thick as the head is tall: the whole left part is filled.
    EXPECT_TRUE(arrow.contains(QPointF(5, 5)));
    EXPECT_TRUE(touches(arrow, {130, 58}));
    const QPainterPath thin = ArrowShape{0.4, 0.4, 0}.path(box);
    EXPECT_FALSE(thin.contains(QPointF(5, 5)));
    EXPECT_TRUE(thin.contains(QPointF(5, 58)));

    const QRectF frame(0, 0, 100, 200);
    const QPainterPath full = ShackleShape{0.2, 1}.path(frame);
    EXPECT_TRUE(full.contains(QPointF(90, 190)));
    const QPainterPath half = ShackleShape{0.2, 0.5}.path(frame);
    EXPECT_TRUE(half.contains(QPointF(90, 95)));
    EXPECT_FALSE(half.contains(QPointF(90, 110)));
    EXPECT_TRUE(half.contains(QPointF(10, 190)));
    EXPECT_FALSE(half.contains(QPointF(50, 60)));  // the hole under the arch

    const QPainterPath keyhole = KeyholeShape{0.5}.path(QRectF(0, 0, 40, 40));
    EXPECT_TRUE(keyhole.contains(QPointF(2, 20)));  // the head fills the width
    EXPECT_TRUE(keyhole.contains(QPointF(20, 39)));  // the stem reaches the bottom
    EXPECT_FALSE(keyhole.contains(QPointF(3, 38)));

    const QPainterPath drop = DropShape{}.path(QRectF(0, 0, 16, 22));
    EXPECT_TRUE(touches(drop, {8, 0}));
    EXPECT_TRUE(touches(drop, {8, 22}));
    EXPECT_TRUE(touches(drop, {16, 14}));
    EXPECT_TRUE(DropShape{}.path(QRectF(0, 0, 0, 22)).isEmpty());
}

}  // namespace
}  // namespace ostrel
