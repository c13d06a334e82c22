#pragma once

// Calendar periods (day, week, month) of an ICU calendar, as the timeline and the catalogue
// date need them. A period starts at the first instant of its first day: where a zone skips
// midnight the day starts at the first wall time that exists, and where it repeats
// midnight the day starts at the first of the two.

#include "ostrelkit/base/Date.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <memory>
#include <optional>

namespace ostrel {

enum class CalendarUnit { day, week, month };

// A copy of `calendar` set up for period arithmetic: lenient fields, the skipped wall time
// moved to the next valid instant, the repeated one taken at its first occurrence.
std::unique_ptr<icu::Calendar> periodCalendar(const icu::Calendar& calendar);

// The first instant of the period holding `date`; weeks begin on the calendar's first
// weekday. Nothing when the calendar fails on the date.
std::optional<Date> periodStart(icu::Calendar& calendar, CalendarUnit unit, Date date);
// The first instant of the period after the one starting at `start`.
std::optional<Date> nextPeriodStart(icu::Calendar& calendar, CalendarUnit unit, Date start);

// The first instant of a Gregorian day in `zone`; nothing for a day that does not exist.
std::optional<Date> startOfDay(int year, int month, int day, const icu::TimeZone& zone);

}  // namespace ostrel
