#include "app/timeline/TimelineCommit.h"

#include "app/model/AppModel.h"

#include <algorithm>

namespace ostrel {

TimelineCommit TimelineCommit::of(DateRange range, DateRange domain, DatePreset preset)
{
    if (range.lower <= domain.lower && range.upper >= domain.upper)
        return {preset == DatePreset::all ? Kind::none : Kind::all, {}};
    // A range of whole bins ends at the next bin's midnight; a second earlier keeps that
    // day out of the custom range.
    const Date end = std::max(range.lower, Date{range.upper.unixSeconds - 1});
    return {Kind::custom, DateRange{range.lower, end}};
}

void TimelineCommit::apply(AppModel& model) const
{
    switch (kind) {
    case Kind::none:
        return;
    case Kind::all:
        model.setPreset(DatePreset::all);
        model.rememberPlace();
        model.recompute();
        return;
    case Kind::custom:
        model.setCustomRange(custom.lower, custom.upper);
        return;
    }
}

}  // namespace ostrel
