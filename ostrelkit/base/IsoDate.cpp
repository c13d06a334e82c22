/*
 * Converts between seconds since the Unix epoch and a fixed 20-character UTC text, and reads the
 * system clock. Writing drops the fraction, so a parsed text gives back whole seconds only.
 */
#include "ostrelkit/base/IsoDate.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace ostrel {
namespace {

// Reads `count` decimal digits from `at`, refusing signs and spaces. The caller ensures that the
// range lies inside the text.
std::optional<int> digits(std::string_view text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string isoDateText(Date date)
{
    using namespace std::chrono;
    // Rounds down, not toward zero, so times before 1970 stay in order: -0.5 becomes -1, written
    // 1969-12-31T23:59:59Z.
    const sys_seconds point{seconds{static_cast<int64_t>(std::floor(date.unixSeconds))}};
    const auto day = floor<days>(point);
    const year_month_day ymd{day};
    const hh_mm_ss time{point - day};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

std::optional<Date> parseIsoDate(std::string_view text)
{
    using namespace std::chrono;
    // The length is tested first, which makes every fixed index below valid.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    // Refuses days the calendar lacks, such as 2023-02-29.
    if (!ymd.ok())
        return std::nullopt;
    // The sum counts in seconds: 1970-01-02T00:00:05Z gives 86400 + 5 = 86405.
    const auto point = sys_days{ymd} + hours{*h} + minutes{*mi} + seconds{*s};
    return Date{static_cast<double>(point.time_since_epoch().count())};
}

Date currentDate()
{
    using namespace std::chrono;
    return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

}  // namespace ostrel
