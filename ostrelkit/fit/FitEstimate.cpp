/*
 * Judges ranges by the timeline's byte counts, taking three bytes as one token and correcting by
 * `ratio`. `calibrate` derives that ratio from a measured payload, `fits` applies it forwards, and
 * `byteBudget` applies it backwards so that `fitStart` can look up a start date. `trimmedRange`
 * builds on that start, and a measurement at hand overrides the estimate in `fits` and can veto
 * the trim in `canTrim`.
 */
#include "ostrelkit/fit/FitEstimate.h"

#include "ostrelkit/base/CalendarPeriod.h"
#include "ostrelkit/fit/TokenMeter.h"

#include <algorithm>

namespace ostrel {

std::optional<double> FitEstimate::calibrate(const FitInputs& inputs, const ConversationTimeline& timeline)
{
    if (!inputs.meter || inputs.meter->messageCount <= 0)
        return std::nullopt;
    const DateRange scope = inputs.activeBounds.value_or(timeline.domain());
    const double estimate = static_cast<double>(timeline.bytes(scope)) / 3;
    if (estimate <= 0)
        return std::nullopt;
    // 1,200 measured tokens over 3,000 bytes give 1,200 / 1,000 = 1.2; 9,000 tokens would give 9
    // and are held at 2.5.
    return std::clamp(static_cast<double>(inputs.meter->tokens) / estimate, 0.5, 2.5);
}

int64_t FitEstimate::pasteLimit() const
{
    // The qualifier is needed: the member of the same name hides the free function here.
    return ostrel::pasteLimit(inputs.plan.window);
}

int64_t FitEstimate::byteBudget() const
{
    // The formula of `fits` solved for bytes: a limit of 8,000 tokens at ratio 2 allows 12,000
    // bytes.
    return static_cast<int64_t>(static_cast<double>(pasteLimit()) / ratio * 3);
}

std::optional<DateRange> FitEstimate::range(DatePreset preset) const
{
    if (!inputs.conversationSpan)
        return std::nullopt;
    if (preset == DatePreset::all)
        return timeline.domain();
    return relativeRange(preset, *inputs.conversationSpan);
}

std::optional<bool> FitEstimate::fits(DatePreset preset) const
{
    if (preset == inputs.preset && inputs.meter)
        return inputs.meter->fitsPaste();
    const auto covered = range(preset);
    if (!covered)
        return std::nullopt;
    const auto estimate = static_cast<int64_t>(static_cast<double>(timeline.bytes(*covered)) / 3 * ratio);
    return estimate <= pasteLimit();
}

std::optional<Date> FitEstimate::fitStart(Date end) const
{
    const auto start = timeline.fitStart(end, byteBudget());
    if (!start)
        return std::nullopt;
    return std::max(*start, timeline.domain().lower);
}

std::optional<DateRange> FitEstimate::trimmedRange(const icu::Calendar& userCalendar) const
{
    const Date end = inputs.activeBounds.value_or(timeline.domain()).upper;
    const Date top = std::min(inputs.conversationSpan ? inputs.conversationSpan->upper : end, end);
    const auto start = fitStart(end);
    if (!start)
        return std::nullopt;
    const auto calendar = periodCalendar(userCalendar);
    Date rounded = *start;
    // Rounds up only, since an earlier start would add bytes beyond the budget: 14:00 on Mar 5
    // becomes the start of Mar 6, while an exact day start stays.
    if (const auto dayStart = periodStart(*calendar, CalendarUnit::day, *start); dayStart && *dayStart < *start)
        rounded = nextPeriodStart(*calendar, CalendarUnit::day, *dayStart).value_or(*start);
    // A start within the last day can round past the end, which leaves no range.
    if (!(rounded < top))
        return std::nullopt;
    return DateRange{rounded, top};
}

bool FitEstimate::canTrim(const icu::Calendar& calendar) const
{
    return inputs.meter && !inputs.meter->fitsPaste() && trimmedRange(calendar).has_value();
}

}  // namespace ostrel
