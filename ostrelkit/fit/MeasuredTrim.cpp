#include "ostrelkit/fit/MeasuredTrim.h"

#include "ostrelkit/base/CalendarPeriod.h"

#include <algorithm>
#include <vector>

namespace ostrel {
namespace {

// The starts of the days after `after` and up to `top` that hold a message, ascending.
std::vector<Date> laterDays(std::span<const Date> dates, Date after, Date top, icu::Calendar& calendar)
{
    std::vector<Date> days;
    std::optional<Date> dayEnd;
    for (auto date = std::upper_bound(dates.begin(), dates.end(), after); date != dates.end() && !(top < *date);
         ++date) {
        if (dayEnd && *date < *dayEnd)
            continue;
        const std::optional<Date> start = periodStart(calendar, CalendarUnit::day, *date);
        if (!start)
            continue;
        dayEnd = nextPeriodStart(calendar, CalendarUnit::day, *start);
        if (after < *start && (days.empty() || days.back() < *start))
            days.push_back(*start);
    }
    return days;
}

}  // namespace

std::optional<DateRange> MeasuredTrim::range(const FitEstimate& estimate, std::span<const Date> dates,
                                             const icu::Calendar& userCalendar, const Measure& measure)
{
    const std::optional<DateRange> estimated = estimate.trimmedRange(userCalendar);
    if (!estimated)
        return std::nullopt;
    const int64_t limit = estimate.pasteLimit();
    const Date top = estimated->upper;
    std::optional<int64_t> tokens = measure(*estimated);
    if (!tokens)
        return std::nullopt;
    if (*tokens <= limit)
        return estimated;

    const auto calendar = periodCalendar(userCalendar);
    const std::vector<Date> days = laterDays(dates, estimated->lower, top, *calendar);
    // Indexes into `days`: the latest start known too long (-1 for the estimate's own) and the
    // earliest known to fit. The payload only shrinks as the start moves later.
    auto bad = static_cast<std::ptrdiff_t>(-1);
    std::optional<std::ptrdiff_t> good;
    const auto count = static_cast<std::ptrdiff_t>(days.size());
    const auto startOf = [&](std::ptrdiff_t index) { return index < 0 ? estimated->lower : days[static_cast<size_t>(index)]; };

    // Leap forward by as many bytes as the measured excess stands for at the range's own ratio
    // of tokens to timeline bytes; each miss at least doubles the leap.
    for (std::ptrdiff_t leap = 1; !good; leap *= 2) {
        if (bad + 1 >= count)
            return std::nullopt;
        const Date from = startOf(bad);
        const double bytes = static_cast<double>(estimate.timeline.bytes(DateRange{from, top}));
        const double ratio = bytes > 0 ? static_cast<double>(*tokens) / (bytes / 3) : estimate.ratio;
        const double excessBytes = static_cast<double>(*tokens - limit) * 3 / ratio;
        const auto budget = static_cast<int64_t>(std::max(0.0, bytes - excessBytes));
        std::ptrdiff_t next = bad + leap;
        if (const std::optional<Date> guess = estimate.timeline.fitStart(top, budget))
            next = std::max(next, static_cast<std::ptrdiff_t>(std::lower_bound(days.begin(), days.end(), *guess) -
                                                              days.begin()));
        next = std::min(next, count - 1);
        tokens = measure(DateRange{startOf(next), top});
        if (!tokens)
            return std::nullopt;
        if (*tokens <= limit)
            good = next;
        else
            bad = next;
    }
    // Then halve the days between the last start too long and the first that fits.
    while (*good - bad > 1) {
        const std::ptrdiff_t middle = bad + (*good - bad) / 2;
        const std::optional<int64_t> measured = measure(DateRange{startOf(middle), top});
        if (!measured)
            return std::nullopt;
        if (*measured <= limit)
            good = middle;
        else
            bad = middle;
    }
    return DateRange{startOf(*good), top};
}

}  // namespace ostrel
