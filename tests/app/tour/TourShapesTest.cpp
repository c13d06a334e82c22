/*
 * Checks the tour's hole geometry on bare rectangles, with no widget involved. A cutout is built
 * from two holes, a radius and an outset, while the click shape is built from a stage and a list
 * of holes. The two can disagree about the same point.
 */
#include "app/tour/TourShapes.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(TourShapes, AStepWithoutHolesCutsNothing)
{
    const auto [first, second] = TourShapes::cutoutPair({}, QRectF(0, 0, 800, 600));
    EXPECT_TRUE(TourShapes::cutout(first, second, 18, 0).isEmpty());
    // A side of 0.5 or 0.4 is too thin to cut anything.
    EXPECT_TRUE(TourShapes::cutout(QRectF(10, 10, 0.5, 40), QRectF(10, 10, 40, 0.4), 4, 0).isEmpty());
}

TEST(TourShapes, CornersBecomeACapsuleAndNeverGoNegative)
{
    // The radius 50 is limited to 10, half the height, so (1, 1) lies about 12.7 from the corner's
    // centre (10, 10) and stays uncut.
    const QPainterPath capsule = TourShapes::cutout(QRectF(0, 0, 100, 20), QRectF(0, 0, 100, 20), 50, 0);
    EXPECT_FALSE(capsule.contains(QPointF(1, 1))) << "rounded by half the height";
    EXPECT_TRUE(capsule.contains(QPointF(10, 10)));
    const QPainterPath square = TourShapes::cutout(QRectF(0, 0, 100, 20), QRectF(0, 0, 100, 20), -5, 2);
    EXPECT_TRUE(square.contains(QPointF(-1.5, -1.5))) << "square corners, grown by the outset";
}

TEST(TourShapes, OverlappingHolesCutOneOpeningButLetClicksThroughTheFirstOnly)
{
    const QRectF first(100, 100, 200, 100);
    const QRectF second(250, 150, 200, 100);
    const QPainterPath cut = TourShapes::cutout(first, second, 0, 0);
    // This point lies in both holes, where an odd-even fill would cancel the opening.
    EXPECT_TRUE(cut.contains(QPointF(275, 175))) << "the overlap stays open";
    EXPECT_TRUE(cut.contains(QPointF(400, 220)));

    const QRectF stage(0, 0, 800, 600);
    const QPainterPath hit = TourShapes::hit(stage, {first, second});
    const QRegion region = TourShapes::hitRegion(stage.toRect(), {first, second});
    // A point is taken when the shape keeps its click; (400, 220) lies only in the second hole, so
    // it is cut open yet still taken.
    struct Case {
        QPointF point;
        bool taken;
    } cases[] = {{{50, 50}, true}, {{150, 150}, false}, {{275, 175}, false}, {{400, 220}, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(hit.contains(c.point), c.taken) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(region.contains(c.point.toPoint()), c.taken) << c.point.x() << "," << c.point.y();
    }
}

TEST(TourShapes, SeparateHolesAllLetClicksThrough)
{
    const QRegion region =
        TourShapes::hitRegion(QRect(0, 0, 800, 600), {QRectF(10, 10, 50, 50), QRectF(100, 100, 50, 50)});
    EXPECT_FALSE(region.contains(QPoint(30, 30)));
    EXPECT_FALSE(region.contains(QPoint(120, 120)));
    EXPECT_TRUE(region.contains(QPoint(80, 80)));
}

}  // namespace
}  // namespace ostrel
