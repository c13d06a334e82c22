#pragma once

// What the relationship timeline holds while it is on screen: the range being chosen, the
// gesture in progress, the date under the pointer, the popover flag and the expanded flag.

#include "ostrelkit/base/DateRange.h"

#include <cstddef>
#include <optional>

namespace ostrel {

// The pointer gesture in progress: a new range anchored on a bin, or one end of the shown
// range moving while the other stays where it was when the handle was grabbed.
struct TimelineDragMode {
    enum class Kind { newRange, moveLower, moveUpper };

    Kind kind = Kind::newRange;
    size_t anchor = 0;  // newRange: the bin where the range was started
    Date fixed;         // moveLower, moveUpper: the end that stays

    static TimelineDragMode newRange(size_t anchor) { return {Kind::newRange, anchor, {}}; }
    static TimelineDragMode moveLower(Date fixed) { return {Kind::moveLower, 0, fixed}; }
    static TimelineDragMode moveUpper(Date fixed) { return {Kind::moveUpper, 0, fixed}; }

    bool operator==(const TimelineDragMode&) const = default;
};

struct TimelineState {
    std::optional<DateRange> brush;        // chosen and not yet committed
    std::optional<TimelineDragMode> drag;  // the gesture in progress
    std::optional<Date> hoverDate;         // under the pointer on the expanded chart
    bool showingDates = false;             // the exact-dates popover is open
    bool expanded = false;                 // the window's flag, as the panel shows it

    bool operator==(const TimelineState&) const = default;
};

}  // namespace ostrel
