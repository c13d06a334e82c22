/*
 * Maps dates to x positions and back on one linear scale, and derives the band, the limit line,
 * the bars and the axis ticks from it. Every date becomes an x through xOf and its helper
 * fraction, which limits the result to the chart, so the layers line up. Bars are sized apart from
 * that scale, in square-root units for height and in dates for width. Nothing is kept between
 * calls: axisTicks makes its own calendar and zone each time.
 */
#include "app/timeline/TimelineGeometry.h"

#include "app/timeline/TimelineText.h"

#include "ostrelkit/base/CalendarPeriod.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ostrel::TimelineGeometry {

namespace {

constexpr double secondsPerDay = 86400;
constexpr double millisecondsPerSecond = 1000;
constexpr double weeklyUpTo = 120;
constexpr double monthlyUpTo = 900;
constexpr double barFloor = 0.12;
constexpr double manyBins = 60;
constexpr double inset = 0.2;
constexpr double insetOfMany = 0.14;

double fraction(Date date, DateRange domain)
{
    const double span = domain.upper.unixSeconds - domain.lower.unixSeconds;
    // Written as a negated test so that a NaN span is caught too, along with an empty or reversed
    // domain, before the division.
    if (!(span > 0))
        return 0;
    const double f = (date.unixSeconds - domain.lower.unixSeconds) / span;
    if (!(f > 0))
        return 0;
    // Dates outside the domain stick to its edges: in a domain of 100 s, a date 150 s in gives 1.5
    // and comes back as 1.
    return std::min(f, 1.0);
}

enum class TickUnit { week, month, year };

// The calendar fields of a date in the default zone.
struct Day {
    int year = 0;
    int month = 0;  // 1…12
};

std::optional<Day> dayOf(icu::Calendar& calendar, Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(date.unixSeconds * millisecondsPerSecond, status);
    const int year = calendar.get(UCAL_EXTENDED_YEAR, status);
    // ICU counts months from 0, hence the + 1. ICU calls do nothing once the status holds a
    // failure, so the single check below covers all of them.
    const int month = calendar.get(UCAL_MONTH, status) + 1;
    if (U_FAILURE(status))
        return std::nullopt;
    return Day{year, month};
}

// The boundary after the unit holding `date`.
std::optional<Date> boundaryAfter(icu::Calendar& calendar, const icu::TimeZone& zone, TickUnit unit, Date date)
{
    if (unit == TickUnit::week) {
        const auto start = periodStart(calendar, CalendarUnit::week, date);
        if (!start)
            return std::nullopt;
        return nextPeriodStart(calendar, CalendarUnit::week, *start);
    }
    const auto day = dayOf(calendar, date);
    if (!day)
        return std::nullopt;
    // Built from calendar fields rather than by adding seconds, so month lengths and clock changes
    // do not matter. December has no month 13 and rolls over to 1 January of the next year.
    if (unit == TickUnit::month)
        return day->month == 12 ? startOfDay(day->year + 1, 1, 1, zone) : startOfDay(day->year, day->month + 1, 1, zone);
    return startOfDay(day->year + 1, 1, 1, zone);
}

std::string tickLabel(icu::Calendar& calendar, TickUnit unit, Date date)
{
    switch (unit) {
    case TickUnit::week:
        return TimelineText::formatted(date, "MMMd");
    case TickUnit::month: {
        const auto day = dayOf(calendar, date);
        // January carries the year in place of its name, so a run of month ticks reads like Nov,
        // Dec, 2025, Feb. If the fields cannot be read, the month name is used.
        return TimelineText::formatted(date, day && day->month == 1 ? "y" : "MMM");
    }
    case TickUnit::year:
        return TimelineText::formatted(date, "y");
    }
    return {};
}

}  // namespace

double xOf(Date date, DateRange domain, double width)
{
    return width * fraction(date, domain);
}

Span xRange(DateRange range, DateRange domain, double width)
{
    const double a = xOf(range.lower, domain, width);
    const double b = xOf(range.upper, domain, width);
    // A reversed range still gives lo before hi, and a range wholly outside the domain shrinks to
    // zero width at the nearer edge.
    return {std::min(a, b), std::max(a, b)};
}

Date dateAt(double x, double width, DateRange domain)
{
    // The inverse of xOf inside the chart: x 50 of width 200 is 0.25, a quarter of the way through
    // the domain. A chart without width gives the domain's lower bound.
    double f = width > 0 ? x / width : 0;
    if (!(f > 0))
        f = 0;
    f = std::min(f, 1.0);
    return Date{domain.lower.unixSeconds + f * (domain.upper.unixSeconds - domain.lower.unixSeconds)};
}

Chart chart(DateRange displayRange, DateRange domain, std::optional<Date> limitDate, double width)
{
    Chart result;
    result.band = xRange(displayRange, domain, width);
    result.clampedFitX = result.band.lo;
    if (limitDate) {
        const double x = xOf(*limitDate, domain, width);
        result.fitX = x;
        result.clampedFitX = std::min(std::max(x, result.band.lo), result.band.hi);
        // xOf has already moved a limit outside the domain to 0 or to the full width, so this
        // strict test hides the line there as well as within limitEdge of either side.
        result.showsLimit = limitEdge < x && x < width - limitEdge;
    }
    return result;
}

double barScaleTop(int64_t peak)
{
    // A peak of 0 counts as 1, so the top of the scale is never 0.
    return std::sqrt(static_cast<double>(std::max<int64_t>(peak, 1)));
}

double barHeight(int64_t messages, int64_t peak)
{
    if (messages < 1)
        return 0;
    // With a peak of 10000 the top is 100 and the floor 12: a bin of 25 messages has a root of 5
    // and is raised to 12, while one of 400 keeps its 20.
    return std::max(std::sqrt(static_cast<double>(messages)), barFloor * barScaleTop(peak));
}

DateRange xBounds(const TimelineBin& bin, size_t binCount)
{
    const double d = bin.end.unixSeconds - bin.start.unixSeconds;
    // The inset comes off both ends, so the bar of a 10-day bin runs from day 2 to day 8. Exactly
    // 60 bins still use the wider inset.
    const double k = static_cast<double>(binCount) > manyBins ? insetOfMany : inset;
    return {Date{bin.start.unixSeconds + k * d}, Date{bin.end.unixSeconds - k * d}};
}

double handleCentre(double x, double left, double right)
{
    const double half = handleWidth / 2 + handleShadowSpread;
    // Half is 3 + 1 = 4 points, so a space under 8 points cannot hold the handle and it goes in
    // the middle. The test must come first, because std::clamp is undefined when its lower bound
    // exceeds its upper.
    if (right - left < 2 * half)
        return (left + right) / 2;
    return std::clamp(x, left + half, right - half);
}

double captionLeft(double captionWidth, double lineX, double chartWidth)
{
    // The trailing edge has the last word: a 60-point caption on a line at 190 of 200 moves from
    // 160 to 140. A caption wider than the chart overhangs on the left.
    return std::min(chartWidth - captionWidth, std::max(0.0, lineX - captionWidth / 2));
}

std::vector<Tick> axisTicks(DateRange domain, double width)
{
    std::vector<Tick> ticks;
    const double days = (domain.upper.unixSeconds - domain.lower.unixSeconds) / secondsPerDay;
    const TickUnit unit = days <= weeklyUpTo ? TickUnit::week : days <= monthlyUpTo ? TickUnit::month : TickUnit::year;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> user(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return ticks;
    const auto calendar = periodCalendar(*user);
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    // Starts with the unit after the one holding the lower bound, so a domain that begins on 1
    // March gets its first month tick on 1 April.
    std::optional<Date> candidate = boundaryAfter(*calendar, *zone, unit, domain.lower);
    std::optional<double> last;
    while (candidate && *candidate < domain.upper) {
        const double x = xOf(*candidate, domain, width);
        // Skipped boundaries leave `last` alone, so spacing is measured from the last label kept:
        // with weeks 20 points apart, every third one gets a label.
        if ((!last || x >= *last + tickSpacing) && x < width - tickTrailingClearance) {
            ticks.push_back(Tick{*candidate, tickLabel(*calendar, unit, *candidate), x + tickInset});
            last = x;
        }
        const auto next = boundaryAfter(*calendar, *zone, unit, *candidate);
        // A boundary that fails to move forward would keep the loop running for ever, so it ends
        // the ticks here.
        if (!next || !(*next > *candidate))
            break;
        candidate = next;
    }
    return ticks;
}

}  // namespace ostrel::TimelineGeometry
