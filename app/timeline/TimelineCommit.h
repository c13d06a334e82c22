#pragma once

// What committing a chosen range writes to the model's scope: nothing, the preset All
// (the range covers the whole conversation), or a custom range of whole days.

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/DatePreset.h"

namespace ostrel {

class AppModel;

struct TimelineCommit {
    enum class Kind { none, all, custom };

    Kind kind = Kind::none;
    DateRange custom;  // custom: the start, and the end one second before the range's end

    // The commit of `range` over a timeline's `domain` while `preset` is current.
    static TimelineCommit of(DateRange range, DateRange domain, DatePreset preset);
    // Writes it: All with the place remembered and a new render, or the custom range.
    void apply(AppModel& model) const;

    bool operator==(const TimelineCommit&) const = default;
};

}  // namespace ostrel
