#pragma once

// The date and time texts of a transcript in one time zone.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/base/DateInterval.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::Transcript {

// The date and time texts of a transcript in one time zone. Whole-second dates of the
// years 1000 to 9999 are converted by integer arithmetic on local epoch seconds, with the
// text of the current day cached, so a line costs no formatter call; every other date goes
// to fixed-locale formatters whose texts agree with the arithmetic. One clock serves one
// writer call on one thread.
class LocalClock final {
public:
    explicit LocalClock(const icu::TimeZone& timeZone);
    ~LocalClock();
    LocalClock(const LocalClock&) = delete;
    LocalClock& operator=(const LocalClock&) = delete;

    const icu::TimeZone& timeZone() const { return *timeZone_; }

    std::string day(Date date);      // "2024-03-09"
    std::string weekday(Date date);  // "Sat"
    std::string time(Date date);     // "07:05"
    std::string stamp(Date date);    // "2024-03-09T07:05:00-05:00"

private:
    struct Formatters;

    std::optional<int64_t> localSeconds(Date date);
    Formatters& formatters();

    std::unique_ptr<icu::TimeZone> timeZone_;
    int64_t offset_ = 0;
    // Where offset_ holds, in milliseconds since 1970: from the zone's transition at or
    // before the date last converted to its next one. Empty before the first conversion.
    double offsetFrom_ = 0;
    double offsetUntil_ = 0;
    int64_t dayNumber_ = std::numeric_limits<int64_t>::min();
    std::string dayText_;
    std::unique_ptr<Formatters> formatters_;
};

// A new formatter of the fixed locale "en_US_POSIX" (Gregorian calendar, English names,
// ASCII digits whatever the user's settings) with the given pattern and zone.
std::unique_ptr<icu::SimpleDateFormat> formatter(std::string_view pattern, const icu::TimeZone& timeZone);

// The text of a date in a formatter, as UTF-8.
std::string format(const icu::DateFormat& formatter, Date date);

// The hours that occur twice because the zone sets its clocks back, for every change from
// a day before `from` to a day after `to`: each range runs from the change minus the size
// of the step to the change plus it, so it holds the hour before the change and its repeat.
std::vector<DateInterval> repeatedHours(Date from, Date to, const icu::TimeZone& timeZone);

}  // namespace ostrel::Transcript
