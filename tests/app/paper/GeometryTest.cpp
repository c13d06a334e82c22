// Placement on the stage, the pointer offset, and the look numbers of a paper piece.

#include "app/paper/PaperLook.h"
#include "app/paper/QuietStageState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

// Checks the pure arithmetic behind a paper piece, with no painter or widget involved. A stage
// state carries the unit, origin, pointer and raise; its functions turn canvas rectangles and
// pointer positions into stage values. PaperLook::of then reads the same state, together with a
// lift and an aloft height, and yields shadows, drift and edge depth. Degenerate input such as
// zero sizes, infinity and NaN has fixed results that are pinned here too.
TEST(QuietStage, CutPlacesCanvasRectanglesAtTheUnit)
{
    QuietStageState state;
    state.unit = 0.5;
    const QRectF placed = state.cut(35, 100, 172, 15);
    EXPECT_DOUBLE_EQ(placed.width(), 86);
    EXPECT_DOUBLE_EQ(placed.height(), 7.5);
    // The first two arguments are the top left corner, not the centre: (35 + 172 / 2) * 0.5 =
    // 60.5, and (100 + 15 / 2) * 0.5 = 53.75.
    EXPECT_DOUBLE_EQ(placed.center().x(), 60.5);
    EXPECT_DOUBLE_EQ(placed.center().y(), 53.75);

    // A canvas origin away from zero moves everything by it.
    state.origin = QPointF(230, 201);
    EXPECT_EQ(state.cut(230, 201, 10, 10).topLeft(), QPointF(0, 0));
}

TEST(QuietStage, UnitFitsTheWholeCanvasAndCentresIt)
{
    const QRectF canvas(230, 201, 1060, 620);
    // Twice as wide as the canvas's proportions: the height decides, margins are equal.
    const QSizeF strip(2 * 1060 * 180.0 / 620, 180);
    // The smaller of the two ratios wins. Width alone would allow about 0.58, height only about
    // 0.29, and the larger one would cut the canvas off.
    EXPECT_DOUBLE_EQ(QuietStageState::unitFor(strip, canvas), 180.0 / 620);
    const QRectF frame = QuietStageState::canvasFrame(strip, canvas);
    EXPECT_NEAR(frame.left(), strip.width() - frame.right(), 1e-9);
    EXPECT_DOUBLE_EQ(frame.top(), 0);
    EXPECT_NEAR(QuietStageState::unitFor({900, 180}, canvas), 0.29, 0.001);
    // No size, no unit; never a division by zero.
    EXPECT_EQ(QuietStageState::unitFor({0, 180}, canvas), 0);
    EXPECT_EQ(QuietStageState::unitFor({900, 180}, QRectF(0, 0, 0, 620)), 0);
    // Taking the smaller ratio would hide an infinite width, since the height still gives 0.29, so
    // a size that is not finite has to be refused on its own.
    EXPECT_EQ(QuietStageState::unitFor({std::numeric_limits<double>::infinity(), 180}, canvas), 0);
}

TEST(QuietStage, PointerOffsetIsClampedToHalfEachWay)
{
    const QSizeF size(200, 100);
    struct Case {
        QPointF at;
        double x;
        double y;
    };
    const Case cases[] = {
        {{0, 0}, -0.5, -0.5},   {{100, 50}, 0, 0},       {{200, 100}, 0.5, 0.5},
        {{-80, 400}, -0.5, 0.5}, {{150, 25}, 0.25, -0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        // Each axis is the position divided by the size, less a half: 150 / 200 - 0.5 = 0.25. At
        // -80 the result would be -0.9, which is held at -0.5.
        const std::optional<QSizeF> pointer = QuietStageState::pointerAt(c.at, size);
        ASSERT_TRUE(pointer);
        EXPECT_DOUBLE_EQ(pointer->width(), c.x);
        EXPECT_DOUBLE_EQ(pointer->height(), c.y);
    }
    // Before the stage has a size, hovering changes nothing.
    EXPECT_FALSE(QuietStageState::pointerAt({10, 10}, QSizeF(0, 100)));
    // NaN fails every ordered comparison, so a plain clamp could let it through; it must land on
    // the lower bound.
    EXPECT_EQ(QuietStageState::clampPointer(std::nan("")), -0.5);
}

TEST(PaperLook, LiftSixAtTheReferenceUnit)
{
    QuietStageState stage;
    // At this unit the lift scale is exactly 1, so the expected numbers below are unscaled.
    stage.unit = 0.48;
    stage.pointer = QSizeF(0.5, 0);
    const PaperLook look = PaperLook::of(6, 0, stage, ColorScheme::light, false);
    EXPECT_DOUBLE_EQ(look.shadowHeight, 6);
    EXPECT_NEAR(look.soft.blur, 14.4, 1e-9);
    EXPECT_NEAR(look.soft.offset.y(), 8.4, 1e-9);
    EXPECT_DOUBLE_EQ(look.soft.opacity, 0.13);
    EXPECT_NEAR(look.contact.blur, 3, 1e-9);
    EXPECT_NEAR(look.contact.offset.y(), 2.7, 1e-9);
    EXPECT_DOUBLE_EQ(look.contact.opacity, 0.24);
    EXPECT_NEAR(look.drift.x(), 6, 1e-9);
    // The shadow drifts 0.3 times as far as its piece: 1.8 against 6.
    EXPECT_NEAR(look.shadowDrift.x(), 1.8, 1e-9);
    // The edge follows the unit itself, not the lift scale: 2.2 * 0.48 = 1.056.
    EXPECT_NEAR(look.edgeDepth, 1.056, 1e-9);

    // Before landing: transparent shadows with the wide blur.
    const PaperLook before = PaperLook::of(6, 0, stage, ColorScheme::light, false, 0);
    EXPECT_NEAR(before.soft.blur, 27, 1e-9);
    EXPECT_EQ(before.soft.opacity, 0);
    EXPECT_EQ(before.contact.opacity, 0);

    const PaperLook dark = PaperLook::of(6, 0, stage, ColorScheme::dark, false);
    EXPECT_DOUBLE_EQ(dark.soft.opacity, 0.5);
    EXPECT_DOUBLE_EQ(dark.contact.opacity, 0.65);
}

TEST(PaperLook, ScalesAndGrainAreClamped)
{
    struct Case {
        double unit;
        double liftScale;
        double grain;
    };
    // The lift scale stays within 0.5 and 1.25, the grain within 0.3 and 1. For example 0.05 /
    // 0.45 is about 0.11 and rises to 0.3. Zero and NaN take the lower bounds.
    const Case cases[] = {{0.2, 0.5, 0.2 / 0.45}, {1.0, 1.25, 1.0}, {0.48, 1.0, 0.48 / 0.45 > 1 ? 1.0 : 0.48 / 0.45},
                          {0.05, 0.5, 0.3},      {0, 0.5, 0.3},     {std::nan(""), 0.5, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_DOUBLE_EQ(PaperLook::liftScaleFor(c.unit), c.liftScale);
        EXPECT_NEAR(PaperLook::grainFactor(c.unit), c.grain, 1e-12);
    }
    // Outside any stage: unit 1, so k 1.25 and the edge 2.2.
    const PaperLook outside = PaperLook::of(1, 0, QuietStageState{}, ColorScheme::light, false);
    EXPECT_DOUBLE_EQ(outside.liftScale, 1.25);
    EXPECT_DOUBLE_EQ(outside.edgeDepth, 2.2);
}

TEST(PaperLook, RaiseLiftsOnlyLiftedPiecesAndReducedMotionStaysOnThePage)
{
    QuietStageState stage;
    stage.unit = 0.48;
    stage.raise = 1.5;
    stage.pointer = QSizeF(0.5, 0.5);
    const PaperLook lifted = PaperLook::of(2, 0, stage, ColorScheme::light, false);
    // The raise adds to the piece's own lift: 2 + 1.5 = 3.5.
    EXPECT_DOUBLE_EQ(lifted.shadowHeight, 3.5);
    EXPECT_DOUBLE_EQ(lifted.floatUp, 1.2);
    const PaperLook flat = PaperLook::of(0, 0, stage, ColorScheme::light, false);
    EXPECT_EQ(flat.shadowHeight, 0);
    EXPECT_EQ(flat.floatUp, 0);
    EXPECT_EQ(flat.drift, QPointF(0, 0));
    // Flat but aloft: drifts and floats by its aloft only.
    const PaperLook aloft = PaperLook::of(0, 3, stage, ColorScheme::light, false);
    EXPECT_DOUBLE_EQ(aloft.drift.x(), 3);
    const PaperLook reduced = PaperLook::of(2, 3, stage, ColorScheme::light, true);
    EXPECT_EQ(reduced.floatUp, 0);
    EXPECT_EQ(reduced.drift, QPointF(0, 0));
    // Reduced motion removes the movement but keeps the depth, so the shadow height must not drop
    // to zero with the drift.
    EXPECT_GT(reduced.shadowHeight, 0);
}

TEST(PaperLook, InkFollowsTheScheme)
{
    // The tolerance leaves room for alpha rounded to steps of 1 / 255, about 0.004.
    EXPECT_NEAR(PaperLook::ink(0.24, ColorScheme::light).alphaF(), 0.24, 0.005);
    EXPECT_NEAR(PaperLook::ink(1, ColorScheme::dark).alphaF(), 0.55, 0.005);
    EXPECT_EQ(PaperLook::ink(1, ColorScheme::dark).red(), 255);
    EXPECT_EQ(PaperLook::ink(std::nan(""), ColorScheme::light).alpha(), 0);
}

}  // namespace
}  // namespace ostrel
