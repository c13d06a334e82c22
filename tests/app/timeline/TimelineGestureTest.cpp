/*
 * Plays pointer drags, hovers and accessibility-style adjustments on the timeline strip and checks
 * the state, range or cursor that comes out. The first change of a drag picks a mode from where it
 * started; later changes reuse the mode held in the state and reshape the brush; the end hands the
 * brush over and clears the mode. A test must therefore store the returned state itself before it
 * can go on with the same drag.
 */
#include "app/timeline/TimelineGesture.h"

#include "app/timeline/TimelineFixture.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using namespace TimelineGesture;

// Ten one-day bins over 1,000 points: each bin is 100 points wide.
class TimelineGestureTest : public TimelineTest {
protected:
    static constexpr double width = 1000;
    TimelineScene scene = sceneOf(timelineOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    TimelineState state;

    // Leaves the member state as it was, so several drags can be tried from one starting point;
    // assign the result to carry a drag on.
    TimelineState drag(double from, double to) { return dragChanged(scene, state, from, to, width); }
};

TEST_F(TimelineGestureTest, TheStartPicksTheModeLowerHandleFirst)
{
    scene.inputs.activeBounds = DateRange{at(3), at(6)};  // handles at 300 and 600
    state.expanded = true;
    struct Case {
        double startX;
        TimelineDragMode mode;
    };
    // A handle is grabbed from less than 8 points away: 292.1 is 7.9 from the handle at 300, while
    // 292 is 8 away and starts a new range in bin 2. A move mode carries the opposite end, which
    // stays put.
    const Case cases[] = {
        {292.1, TimelineDragMode::moveLower(at(6))},
        {307.9, TimelineDragMode::moveLower(at(6))},
        {292, TimelineDragMode::newRange(2)},
        {308, TimelineDragMode::newRange(3)},
        {607.9, TimelineDragMode::moveUpper(at(3))},
        {608, TimelineDragMode::newRange(6)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drag(c.startX, c.startX).drag, c.mode) << "start at " << c.startX;

    scene.inputs.activeBounds = DateRange{at(3), at(3.1)};  // handles at 300 and 310
    EXPECT_EQ(drag(305, 305).drag, TimelineDragMode::moveLower(at(3.1))) << "within reach of both: the lower";
}

TEST_F(TimelineGestureTest, ANewRangeCoversWholeBinsAroundItsAnchor)
{
    state.expanded = true;
    // Keeping this state fixes the anchor at bin 5, so the drags below reshape one range, and the
    // anchor's bin stays inside it on either side.
    state = drag(550, 550);
    EXPECT_EQ(state.drag, TimelineDragMode::newRange(5));
    EXPECT_EQ(state.brush, (DateRange{at(5), at(6)})) << "the first change shapes the brush";
    EXPECT_EQ(drag(550, 250).brush, (DateRange{at(2), at(6)})) << "5 to 2";
    EXPECT_EQ(drag(550, 750).brush, (DateRange{at(5), at(8)})) << "5 to 7";
    EXPECT_EQ(drag(550, 5000).brush, (DateRange{at(5), at(10)})) << "past the right edge: to the last bin's end";
    EXPECT_EQ(drag(550, -40).brush, (DateRange{at(0), at(6)})) << "past the left edge: from the first bin";
}

TEST_F(TimelineGestureTest, AMovedEndSnapsToTheNearerBoundaryAndMayTurnAround)
{
    scene.inputs.activeBounds = DateRange{at(3), at(6)};
    state.expanded = true;
    state = drag(300, 300);
    EXPECT_EQ(state.drag, TimelineDragMode::moveLower(at(6)));
    // Point 140 is day 1.4 and snaps to 1; 150 is halfway and goes to 2. Point 870 snaps to 9,
    // beyond the fixed end at 6, so the two ends swap to keep the range in order.
    EXPECT_EQ(drag(300, 140).brush, (DateRange{at(1), at(6)})) << "nearer the bin's start";
    EXPECT_EQ(drag(300, 150).brush, (DateRange{at(2), at(6)})) << "the middle: a tie goes to the end";
    EXPECT_EQ(drag(300, 870).brush, (DateRange{at(6), at(9)})) << "past the upper end: turned around";
}

TEST_F(TimelineGestureTest, ADragOnTheCollapsedStripExpandsAndShapesAtOnce)
{
    scene.inputs.activeBounds = DateRange{at(3), at(6)};
    // The state is still collapsed here, and a single change must expand it, pick the mode and
    // shape the brush. Point 602 is 2 from the handle at 600.
    const TimelineState after = drag(602, 800);
    EXPECT_TRUE(after.expanded);
    EXPECT_EQ(after.drag, TimelineDragMode::moveUpper(at(3))) << "a bound of the shown range is grabbed";
    EXPECT_EQ(after.brush, (DateRange{at(3), at(8)}));
}

TEST_F(TimelineGestureTest, TheEndCommitsTheBrushOnlyWhenThereIsOne)
{
    // A mode without a brush: nothing is committed, yet the mode must still be cleared.
    state.drag = TimelineDragMode::newRange(1);
    EXPECT_EQ(dragEnded(state), std::nullopt);
    EXPECT_FALSE(state.drag);

    state = drag(150, 350);
    EXPECT_EQ(dragEnded(state), (DateRange{at(1), at(4)}));
    EXPECT_FALSE(state.drag);
}

TEST_F(TimelineGestureTest, AdjustmentMovesTheStartOneBinAndNeverPastTheEnd)
{
    struct Case {
        const char* what;
        DateRange shown;
        Adjustment direction;
        std::optional<DateRange> committed;
    };
    // Increment moves the start to the bin before, decrement to the bin after, and the end stays.
    // At the first or last bin the start settles on that bin's own start. From 3.2 a decrement
    // would reach 4, past the end at 3.8, so nothing is committed.
    const Case cases[] = {
        {"increment from inside bin 3", {at(3.5), at(6)}, Adjustment::increment, DateRange{at(2), at(6)}},
        {"increment in the first bin", {at(0.5), at(6)}, Adjustment::increment, DateRange{at(0), at(6)}},
        {"decrement", {at(3), at(6)}, Adjustment::decrement, DateRange{at(4), at(6)}},
        {"decrement in the last bin", {at(9.5), at(10)}, Adjustment::decrement, DateRange{at(9), at(10)}},
        {"decrement within one bin that is not the last", {at(3.2), at(3.8)}, Adjustment::decrement, std::nullopt},
    };
    for (const Case& c : cases) {
        state.brush = c.shown;
        EXPECT_EQ(adjustment(scene, state, c.direction), c.committed) << c.what;
    }
    scene.timeline = ConversationTimeline{};
    EXPECT_EQ(adjustment(scene, state, Adjustment::increment), std::nullopt) << "no bins";
}

TEST_F(TimelineGestureTest, HoverSetsTheDateAndCursorOnlyWhileExpanded)
{
    scene.inputs.activeBounds = DateRange{at(3), at(6)};
    state.hoverDate = at(1);
    const Hover collapsed = hovered(scene, state, 450, width);
    EXPECT_EQ(collapsed.cursor, Cursor::pointingHand);
    EXPECT_EQ(collapsed.hoverDate, at(1)) << "kept as it was";

    state.expanded = true;
    // The hovered date is not snapped to a bin: point 450 is day 4.5.
    EXPECT_EQ(hovered(scene, state, 450, width).hoverDate, at(4.5));
    EXPECT_EQ(hovered(scene, state, 450, width).cursor, Cursor::cross);
    // The cursor shares the drag's reach: 593 is 7 points from the handle at 600, while 292 is 8
    // from the one at 300.
    EXPECT_EQ(hovered(scene, state, 593, width).cursor, Cursor::sizeHorizontal);
    EXPECT_EQ(hovered(scene, state, 292, width).cursor, Cursor::cross);
}

}  // namespace
}  // namespace ostrel::test
