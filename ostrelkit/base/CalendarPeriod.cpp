#include "ostrelkit/base/CalendarPeriod.h"

#include <unicode/gregocal.h>

#include <cmath>

namespace ostrel {
namespace {

constexpr double millisecondsPerSecond = 1000.0;

UDate udate(Date date) { return date.unixSeconds * millisecondsPerSecond; }
Date dateOf(UDate value) { return Date{value / millisecondsPerSecond}; }

void clearTime(icu::Calendar& calendar)
{
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
}

std::optional<Date> current(icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate value = calendar.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(value))
        return std::nullopt;
    return dateOf(value);
}

}  // namespace

std::unique_ptr<icu::Calendar> periodCalendar(const icu::Calendar& calendar)
{
    std::unique_ptr<icu::Calendar> copy(calendar.clone());
    copy->setLenient(true);
    copy->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    copy->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return copy;
}

std::optional<Date> periodStart(icu::Calendar& calendar, CalendarUnit unit, Date date)
{
    if (!std::isfinite(date.unixSeconds))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(udate(date), status);
    if (U_FAILURE(status))
        return std::nullopt;
    switch (unit) {
    case CalendarUnit::day:
        break;
    case CalendarUnit::week: {
        const int weekday = calendar.get(UCAL_DAY_OF_WEEK, status);
        const int first = calendar.getFirstDayOfWeek(status);
        if (U_FAILURE(status))
            return std::nullopt;
        // Going back by days, not by setting the weekday field, keeps weeks that cross a
        // year or month boundary whole.
        calendar.add(UCAL_DATE, -((weekday - first + 7) % 7), status);
        break;
    }
    case CalendarUnit::month:
        calendar.set(UCAL_DATE, 1);
        break;
    }
    clearTime(calendar);
    if (U_FAILURE(status))
        return std::nullopt;
    return current(calendar);
}

std::optional<Date> nextPeriodStart(icu::Calendar& calendar, CalendarUnit unit, Date start)
{
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(udate(start), status);
    switch (unit) {
    case CalendarUnit::day:
        calendar.add(UCAL_DATE, 1, status);
        break;
    case CalendarUnit::week:
        calendar.add(UCAL_DATE, 7, status);
        break;
    case CalendarUnit::month:
        calendar.add(UCAL_MONTH, 1, status);
        break;
    }
    if (U_FAILURE(status))
        return std::nullopt;
    // Adding keeps the wall time; a midnight that does not exist on the new day moved it,
    // so the result is brought back to the start of its period.
    const auto moved = current(calendar);
    if (!moved)
        return std::nullopt;
    const auto next = periodStart(calendar, unit, *moved);
    if (!next || !(start < *next))
        return std::nullopt;
    return next;
}

std::optional<Date> startOfDay(int year, int month, int day, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zone, icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar.clear();
    calendar.set(year, month - 1, day, 0, 0, 0);
    const UDate value = calendar.getTime(status);
    // The calendar is lenient so that a skipped midnight resolves; a day that does not
    // exist (February 30) shows as fields that moved.
    if (U_FAILURE(status) || calendar.get(UCAL_EXTENDED_YEAR, status) != year ||
        calendar.get(UCAL_MONTH, status) != month - 1 || calendar.get(UCAL_DATE, status) != day || U_FAILURE(status))
        return std::nullopt;
    return dateOf(value);
}

}  // namespace ostrel
