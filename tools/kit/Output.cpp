/*
 * Turns dates into ISO 8601 UTC text and JSON values into single output lines. The two text forms
 * share one calendar conversion that takes whole seconds, so each floors the time first and adds
 * its own ending.
 */
#include "tools/kit/Output.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace ostrel::kit {
namespace {

// Flooring to the day keeps the time of day positive before 1970 too: -1 gives day -1 and
// 23:59:59, so 1969-12-31T23:59:59. The caller adds the "Z".
std::string civil(int64_t wholeSeconds)
{
    using namespace std::chrono;
    const sys_seconds point{seconds{wholeSeconds}};
    const auto day = floor<days>(point);
    const year_month_day ymd{day};
    const hh_mm_ss time{point - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long long>(time.hours().count()), static_cast<long long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
    return buffer;
}

}  // namespace

std::string isoDate(Date date)
{
    // A bare cast would round toward zero and move -0.5 to 0 instead of -1.
    return civil(static_cast<int64_t>(std::floor(date.unixSeconds))) + "Z";
}

std::string isoDateWithFraction(Date date)
{
    const double whole = std::floor(date.unixSeconds);
    std::string text = civil(static_cast<int64_t>(whole));
    const double fraction = date.unixSeconds - whole;
    if (fraction > 0) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.9f", fraction);
        std::string digits = buffer + 1;  // ".xxxxxxxxx"
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        // 0.25 prints as "0.250000000" and ends as ".25"; a fraction that rounds to nothing leaves
        // only the dot, which is dropped.
        if (digits.size() > 1)
            text += digits;
    }
    return text + "Z";
}

Json jsonDate(const std::optional<Date>& date)
{
    return date ? Json(isoDate(*date)) : Json(nullptr);
}

void writeLine(std::ostream& out, const Json& value)
{
    out << value.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace ostrel::kit
