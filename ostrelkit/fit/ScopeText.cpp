/*
 * Words the scope from presets, dates and counts, with ICU doing the locale's part. `dates`
 * compares calendar years to decide how much of each date to write, while `summary` always writes
 * both years. Calendars and number formats are costly to build, so each thread caches them by
 * locale name; the default locale is looked up again at each use, so a changed default takes
 * effect at the next call.
 */
#include "ostrelkit/fit/ScopeText.h"

#include "ostrelkit/base/DateSkeleton.h"

#include <unicode/calendar.h>
#include <unicode/numfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <string>

namespace ostrel::ScopeText {
namespace {

constexpr double millisecondsPerSecond = 1000.0;

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A date by skeleton: "MMMd" for the short form, "yMMMd" for the long.
std::string formatted(Date date, const char* skeleton, const icu::Locale& locale = icu::Locale::getDefault(),
                      const icu::TimeZone* zone = nullptr)
{
    return dateBySkeleton(date, skeleton, locale, zone);
}

// The default locale's calendar (it may count years otherwise than the Gregorian one) in the
// default zone, both read at each call; each thread keeps one calendar per locale, since
// the timeline asks for years on every step of a drag.
icu::Calendar* calendarNow()
{
    thread_local std::map<std::string, std::unique_ptr<icu::Calendar>> calendars;
    const icu::Locale& locale = icu::Locale::getDefault();
    // The lookup inserts a null entry for a new locale, which the code below fills.
    std::unique_ptr<icu::Calendar>& calendar = calendars[locale.getName()];
    UErrorCode status = U_ZERO_ERROR;
    if (!calendar) {
        calendar.reset(icu::Calendar::createInstance(locale, status));
        if (U_FAILURE(status)) {
            // The entry stays null after a failure, so the next call tries again.
            calendar.reset();
            return nullptr;
        }
    }
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    // The cached calendar keeps the zone it last had, so a change of the default zone has to be
    // carried over here.
    if (calendar->getTimeZone() != *zone)
        calendar->setTimeZone(*zone);
    // The thread's map keeps ownership: callers must not delete the calendar or hand it to another
    // thread, and each call for the same locale returns the same object.
    return calendar.get();
}

std::optional<int> year(Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Calendar* calendar = calendarNow();
    if (calendar == nullptr)
        return std::nullopt;
    // ICU counts in milliseconds. It also skips its work once `status` holds an error, so the
    // single check after `get` covers both calls.
    calendar->setTime(date.unixSeconds * millisecondsPerSecond, status);
    // The extended year is one running number across eras; the plain year field restarts with each
    // era in the Japanese calendar, so different years could look equal.
    const int value = calendar->get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return value;
}

std::string longDates(DateRange range)
{
    return formatted(range.lower, "yMMMd") + " to " + formatted(range.upper, "yMMMd");
}

}  // namespace

std::string longDay(Date date, const icu::Locale& locale, const icu::TimeZone& zone)
{
    return formatted(date, "yMMMd", locale, &zone);
}

std::string dates(DateRange range, Date now)
{
    const auto startYear = year(range.lower);
    // The first test matters: two absent years compare equal, and without a calendar the range
    // would pass as lying within one year.
    if (startYear && startYear == year(range.upper)) {
        // If the year of `now` is unknown, the comparison fails and the end date keeps its year.
        const char* endSkeleton = startYear == year(now) ? "MMMd" : "yMMMd";
        return formatted(range.lower, "MMMd") + " to " + formatted(range.upper, endSkeleton);
    }
    return longDates(range);
}

std::string title(const FitInputs& inputs, Date now)
{
    switch (inputs.preset) {
    case DatePreset::all: return "Everything";
    case DatePreset::year: return "Last year";
    case DatePreset::sixMonths: return "Last 6 months";
    case DatePreset::ninetyDays: return "Last 3 months";
    case DatePreset::thirtyDays: return "Last month";
    case DatePreset::custom: return inputs.customRange ? dates(*inputs.customRange, now) : "Custom dates";
    }
    return "Everything";
}

std::optional<std::string> summary(const FitInputs& inputs)
{
    if (!inputs.stats)
        return std::nullopt;
    std::string text = groupedNumber(inputs.stats->messages) + " messages";
    if (inputs.stats->rangeStart && inputs.stats->rangeEnd)
        text += " \u00B7 " + longDates(DateRange{*inputs.stats->rangeStart, *inputs.stats->rangeEnd});
    return text;
}

std::string groupedNumber(int64_t value)
{
    // A number format takes far longer to build than to use: each thread keeps one per locale.
    thread_local std::map<std::string, std::unique_ptr<icu::NumberFormat>> formats;
    const icu::Locale& locale = icu::Locale::getDefault();
    std::unique_ptr<icu::NumberFormat>& format = formats[locale.getName()];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format.reset(icu::NumberFormat::createInstance(locale, status));
        if (U_FAILURE(status))
            format.reset();
    }
    // Without a formatter the count is still shown, as plain digits without grouping.
    if (!format)
        return std::to_string(value);
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(value), text);
    return utf8(text);
}

}  // namespace ostrel::ScopeText
