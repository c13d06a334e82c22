#pragma once

// What the pointer and the spoken adjustment do to the relationship timeline: which end a
// drag grabs, how the brush follows the pointer, what a drag's end and an adjustment
// commit, and which cursor the pointer shows.

#include "app/timeline/TimelineScene.h"
#include "app/timeline/TimelineState.h"

#include "ostrelkit/base/DateRange.h"

#include <optional>

namespace ostrel::TimelineGesture {

// A press moves this far before it counts as a drag.
constexpr double minimumDrag = 2;
// A drag that starts strictly closer than this to a handle's x grabs that handle.
constexpr double handleReach = 8;

// One change of a drag, from where it started to where the pointer is now, on a chart of
// `width`. The first change of a drag expands a collapsed panel and picks the mode.
TimelineState dragChanged(const TimelineScene& scene, TimelineState state, double startX, double currentX,
                          double width);
// The range a drag's end commits, if it produced one; the state loses its drag.
std::optional<DateRange> dragEnded(TimelineState& state);

enum class Adjustment { increment, decrement };
// The range an adjustment commits: the start one bin earlier (increment) or later
// (decrement), the end kept. Nothing without bins, or when the new start would pass the end.
std::optional<DateRange> adjustment(const TimelineScene& scene, const TimelineState& state, Adjustment direction);

enum class Cursor { arrow, pointingHand, sizeHorizontal, cross };
// The pointer moving over the chart: the hover date it leaves behind and the cursor.
struct Hover {
    std::optional<Date> hoverDate;
    Cursor cursor = Cursor::arrow;
};
Hover hovered(const TimelineScene& scene, const TimelineState& state, double x, double width);

}  // namespace ostrel::TimelineGesture
