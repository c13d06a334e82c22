/*
 * Turns instants into calendar days and back, picks the range that date choices start from, and
 * applies a quick or exact choice to the model. dayOf() and startOf() both work in ICU's default
 * time zone, so a day read by one means the same day to the other.
 */
#include "app/timeline/ExactDates.h"

#include "app/model/AppModel.h"
#include "app/timeline/TimelineText.h"

#include "ostrelkit/base/CalendarPeriod.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>

namespace ostrel::ExactDates {

namespace {

constexpr double millisecondsPerSecond = 1000;

}  // namespace

std::optional<Day> dayOf(Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return std::nullopt;
    calendar->setTime(date.unixSeconds * millisecondsPerSecond, status);
    // ICU counts months from 0, so March comes back as 2 and is stored as 3.
    const Day day{calendar->get(UCAL_EXTENDED_YEAR, status), calendar->get(UCAL_MONTH, status) + 1,
                  calendar->get(UCAL_DATE, status)};
    // ICU calls do nothing once the status holds a failure, so one check covers setTime() and the
    // three reads.
    if (U_FAILURE(status))
        return std::nullopt;
    return day;
}

std::optional<Date> startOf(Day day)
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return startOfDay(day.year, day.month, day.day, *zone);
}

std::optional<DateRange> seed(const FitInputs& inputs)
{
    if (inputs.activeBounds)
        return inputs.activeBounds;
    return inputs.conversationSpan;
}

std::string quickCount(std::optional<int64_t> count)
{
    return TimelineText::messages(count.value_or(0));
}

void applyQuick(AppModel& model, DatePreset preset)
{
    // Choosing the current preset again skips the recompute.
    if (model.preset() == preset)
        return;
    model.setPreset(preset);
    model.rememberPlace();
    model.recompute();
}

void applyDates(AppModel& model, Date from, Date to)
{
    // A "From" after the "To" would otherwise lose both days at the model's widening.
    model.setCustomRange(std::min(from, to), std::max(from, to));
}

}  // namespace ostrel::ExactDates
