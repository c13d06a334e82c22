/*
 * Derives scope bounds from a preset and a meter from a token count; where the bounds are absent,
 * `FitEstimate` falls back on the timeline's whole domain.
 */
#include "ostrelkit/fit/FitInputs.h"

namespace ostrel {

std::optional<DateRange> FitInputs::activeBoundsOf(DatePreset preset, const std::optional<DateRange>& customRange,
                                                   const std::optional<DateRange>& loaded)
{
    if (!loaded || preset == DatePreset::all)
        return std::nullopt;
    if (preset == DatePreset::custom)
        return customRange;
    return relativeRange(preset, *loaded);
}

TokenMeter FitInputs::measure(int64_t tokens, int64_t messageCount) const
{
    return TokenMeter{tokens, plan.window, target.label(plan), messageCount, target.apiContext};
}

}  // namespace ostrel
