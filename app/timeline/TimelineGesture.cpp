/*
 * Turns pointer positions and spoken adjustments into a new panel state or a range to commit. The
 * first dragChanged of a drag picks its mode and stores it in the state; later calls reuse that
 * mode and work the brush out afresh from the current x. The caller therefore has to pass each
 * returned state into the next call, and finish with dragEnded. adjustment and hovered only read
 * the state.
 */
#include "app/timeline/TimelineGesture.h"

#include "app/timeline/TimelineFigures.h"
#include "app/timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace ostrel::TimelineGesture {

namespace {

bool near(double x, double handle)
{
    return std::abs(x - handle) < handleReach;
}

// The bin boundary the moved end snaps to: the bin's start when strictly nearer, else its end.
Date snapped(const ConversationTimeline& timeline, Date date)
{
    // Needs at least one bin, which dragChanged checks before it gets here. In a bin from 0 to 10,
    // a date at 4 snaps to 0 and one at 5 to 10, since a tie goes to the end.
    const TimelineBin& bin = timeline.bins[timeline.binIndex(date)];
    const double toStart = std::abs(date.unixSeconds - bin.start.unixSeconds);
    const double toEnd = std::abs(bin.end.unixSeconds - date.unixSeconds);
    return toStart < toEnd ? bin.start : bin.end;
}

}  // namespace

TimelineState dragChanged(const TimelineScene& scene, TimelineState state, double startX, double currentX,
                          double width)
{
    const ConversationTimeline& timeline = scene.timeline;
    if (timeline.bins.empty())
        return state;
    const DateRange domain = timeline.domain();
    if (!state.drag) {
        state.expanded = true;
        const DateRange shown = TimelineFigures::displayRange(scene, state);
        const TimelineGeometry::Span handles = TimelineGeometry::xRange(shown, domain, width);
        // The lower handle is tested first and wins where both are in reach: with handles at 50
        // and 56, a press at 55 grabs the lower one. The mode stores the opposite bound, which
        // stays put during the drag.
        if (near(startX, handles.lo))
            state.drag = TimelineDragMode::moveLower(shown.upper);
        else if (near(startX, handles.hi))
            state.drag = TimelineDragMode::moveUpper(shown.lower);
        else
            state.drag = TimelineDragMode::newRange(timeline.binIndex(TimelineGeometry::dateAt(startX, width, domain)));
    }
    const Date current = TimelineGeometry::dateAt(currentX, width, domain);
    if (state.drag->kind == TimelineDragMode::Kind::newRange) {
        // The anchor was taken at the drag's first change, so it is limited here in case the
        // timeline now has fewer bins.
        const size_t anchor = std::min(state.drag->anchor, timeline.bins.size() - 1);
        const size_t here = timeline.binIndex(current);
        // Whole bins are taken in either direction: from anchor 5 back to bin 2, the brush runs
        // from the start of 2 to the end of 5.
        state.brush = DateRange{timeline.bins[std::min(anchor, here)].start, timeline.bins[std::max(anchor, here)].end};
    } else {
        const Date fixed = state.drag->fixed;
        const Date edge = snapped(timeline, current);
        // An end dragged past the fixed one swaps sides with it, so the brush stays in order. An
        // edge that snaps onto the fixed end leaves a range of no length.
        state.brush = DateRange{std::min(fixed, edge), std::max(fixed, edge)};
    }
    return state;
}

std::optional<DateRange> dragEnded(TimelineState& state)
{
    // Only the drag is cleared below; the brush stays in the state.
    const std::optional<DateRange> committed = state.brush;
    state.drag.reset();
    return committed;
}

std::optional<DateRange> adjustment(const TimelineScene& scene, const TimelineState& state, Adjustment direction)
{
    const ConversationTimeline& timeline = scene.timeline;
    if (timeline.bins.empty())
        return std::nullopt;
    const DateRange shown = TimelineFigures::displayRange(scene, state);
    const size_t i = timeline.binIndex(shown.lower);
    // From bin 3, increment gives 2 and decrement 4. At the first or last bin the index stays
    // where it is.
    const size_t j = direction == Adjustment::increment ? (i == 0 ? 0 : i - 1) : std::min(i + 1, timeline.bins.size() - 1);
    const Date start = timeline.bins[j].start;
    // A start and end within one bin that is not the last: the next bin starts after the
    // end, and no range is left to commit.
    if (start > shown.upper)
        return std::nullopt;
    return DateRange{start, shown.upper};
}

Hover hovered(const TimelineScene& scene, const TimelineState& state, double x, double width)
{
    // A collapsed panel keeps the hover date it had, as x is not turned into a date there.
    if (!state.expanded)
        return {state.hoverDate, Cursor::pointingHand};
    const DateRange domain = scene.timeline.domain();
    const TimelineGeometry::Span handles =
        TimelineGeometry::xRange(TimelineFigures::displayRange(scene, state), domain, width);
    const bool onHandle = near(x, handles.lo) || near(x, handles.hi);
    return {TimelineGeometry::dateAt(x, width, domain), onHandle ? Cursor::sizeHorizontal : Cursor::cross};
}

}  // namespace ostrel::TimelineGesture
