/*
 * Writes dates as local day, weekday, time and timestamp texts, and finds the stretches in which a
 * zone's clock readings repeat. localSeconds shifts a date by a remembered offset, and the text
 * methods then use plain integer arithmetic; dates it declines go to ICU formatters, which are
 * created on first use. The clock remembers the offset with its span of validity and the last day
 * written, which suits dates that arrive in order. These are updated without a lock, so one clock
 * must not be shared by threads running at once.
 */
#include "ostrelkit/transcript/LocalClock.h"

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include <array>
#include <cmath>

namespace ostrel::Transcript {
namespace {

constexpr int64_t secondsPerDay = 86'400;

// Built once, on first use; initialization of a local static is thread-safe in C++.
const std::array<std::string, 100>& twoDigits()
{
    static const std::array<std::string, 100> texts = [] {
        std::array<std::string, 100> result;
        for (int i = 0; i < 100; ++i)
            result[static_cast<size_t>(i)] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
        return result;
    }();
    return texts;
}

// The index is not checked: value must lie in 0 to 99. For example, 7 gives "07".
const std::string& two(int64_t value) { return twoDigits()[static_cast<size_t>(value)]; }

constexpr std::array<std::string_view, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Rounds down where C++ division rounds toward zero, which matters before 1970: one second before
// the epoch, -1 / 86,400 is 0, but the day number must be -1.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct CivilDate {
    int64_t year;
    int64_t month;
    int64_t day;
};

// Days since 1970-01-01 to a proleptic Gregorian date, counting 400-year eras of 146,097
// days from 0000-03-01 (719,468 days before 1970-01-01), so leap days fall at era ends.
CivilDate civilFromDays(int64_t days)
{
    const int64_t z = days + 719'468;
    const int64_t era = floorDiv(z, 146'097);
    const int64_t dayOfEra = z - era * 146'097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// ICU takes and returns milliseconds. If it fails, the offset is 0 and the date is read as GMT.
int64_t secondsFromGMT(const icu::TimeZone& zone, Date date)
{
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(date.unixSeconds * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) ? (static_cast<int64_t>(raw) + dst) / 1000 : 0;
}

}  // namespace

struct LocalClock::Formatters {
    std::unique_ptr<icu::SimpleDateFormat> day;
    std::unique_ptr<icu::SimpleDateFormat> weekday;
    std::unique_ptr<icu::SimpleDateFormat> time;
    std::unique_ptr<icu::SimpleDateFormat> stamp;
};

// Keeps its own clone, so the caller's zone need not outlive the clock.
LocalClock::LocalClock(const icu::TimeZone& timeZone) : timeZone_(timeZone.clone()) {}

LocalClock::~LocalClock() = default;

LocalClock::Formatters& LocalClock::formatters()
{
    if (!formatters_) {
        formatters_ = std::make_unique<Formatters>(Formatters{
            formatter("yyyy-MM-dd", *timeZone_),
            formatter("EEE", *timeZone_),
            formatter("HH:mm", *timeZone_),
            formatter("yyyy-MM-dd'T'HH:mm:ssxxx", *timeZone_),
        });
    }
    return *formatters_;
}

std::optional<int64_t> LocalClock::localSeconds(Date date)
{
    const double t = date.unixSeconds;
    // Written as a negated test so that NaN, which fails every comparison, is refused as well.
    // Fractions of a second are refused too, leaving the integer arithmetic with whole seconds
    // only.
    if (!(t > -30'000'000'000.0 && t < 250'000'000'000.0) || t != std::floor(t))
        return std::nullopt;
    // Dates come mostly in order, and the offset changes only at the zone's transitions:
    // the zone is asked again only once a date leaves the stretch between two of them.
    const double milliseconds = t * 1000.0;
    if (!(offsetFrom_ <= milliseconds && milliseconds < offsetUntil_)) {
        offset_ = secondsFromGMT(*timeZone_, date);
        offsetFrom_ = offsetUntil_ = milliseconds;  // a zone without transitions to ask: nothing kept
        if (const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(timeZone_.get())) {
            icu::TimeZoneTransition transition;
            // The previous transition is asked for inclusively and the next one exclusively, so a
            // date exactly on a transition begins a new stretch. This matches the half-open test
            // above. Infinity stands for a side without a transition.
            offsetFrom_ = zone->getPreviousTransition(milliseconds, true, transition)
                              ? transition.getTime()
                              : -std::numeric_limits<double>::infinity();
            offsetUntil_ = zone->getNextTransition(milliseconds, false, transition)
                               ? transition.getTime()
                               : std::numeric_limits<double>::infinity();
        }
    }
    return static_cast<int64_t>(t) + offset_;
}

std::string LocalClock::day(Date date)
{
    const auto seconds = localSeconds(date);
    if (!seconds)
        return format(*formatters().day, date);
    const int64_t n = floorDiv(*seconds, secondsPerDay);
    // Successive dates on one local day reuse the text without converting the day number again.
    if (n == dayNumber_)
        return dayText_;
    const CivilDate civil = civilFromDays(n);
    // Returning before the two assignments leaves the remembered day as it was; stamp depends on
    // being able to notice that.
    if (civil.year < 1000 || civil.year > 9999)
        return format(*formatters().day, date);
    dayNumber_ = n;
    dayText_ = std::to_string(civil.year) + "-" + two(civil.month) + "-" + two(civil.day);
    return dayText_;
}

std::string LocalClock::weekday(Date date)
{
    const auto seconds = localSeconds(date);
    if (!seconds)
        return format(*formatters().weekday, date);
    // Adding 7 after the first remainder keeps the index from going negative. Day -1 gives 3,
    // "Wed", and day -5 gives -1, then 6, "Sat".
    const int64_t index = ((floorDiv(*seconds, secondsPerDay) + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    return std::string(weekdays[static_cast<size_t>(index)]);
}

std::string LocalClock::time(Date date)
{
    const auto seconds = localSeconds(date);
    if (!seconds)
        return format(*formatters().time, date);
    // The floored day makes r run from 0 to 86,399 on either side of 1970; -1 gives 86,399, which
    // is written as 23:59.
    const int64_t r = *seconds - secondsPerDay * floorDiv(*seconds, secondsPerDay);
    return two(r / 3600) + ":" + two((r % 3600) / 60);
}

std::string LocalClock::stamp(Date date)
{
    const auto seconds = localSeconds(date);
    // Called for its effect on dayText_ and dayNumber_. If it fell back to the formatter, these
    // still describe another day or none, and the test below sends the stamp to the formatter too.
    day(date);
    if (!seconds || dayText_.empty() || dayNumber_ != floorDiv(*seconds, secondsPerDay))
        return format(*formatters().stamp, date);
    const int64_t r = *seconds - secondsPerDay * floorDiv(*seconds, secondsPerDay);
    // The offset of the conversion above; day() converted the same date again.
    const int64_t a = offset_ < 0 ? -offset_ : offset_;
    std::string text;
    text.reserve(25);
    text += dayText_;
    text += 'T';
    text += two(r / 3600);
    text += ':';
    text += two((r % 3600) / 60);
    text += ':';
    text += two(r % 60);
    text += offset_ < 0 ? '-' : '+';
    text += two(a / 3600);  // no zone is 100 hours from GMT
    text += ':';
    text += two((a % 3600) / 60);
    return text;
}

// The fixed POSIX locale keeps the output independent of the user's language settings.
std::unique_ptr<icu::SimpleDateFormat> formatter(std::string_view pattern, const icu::TimeZone& timeZone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto result = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        icu::Locale("en_US_POSIX"), status);
    // The patterns are constants of this file and its callers; ICU refuses them only when
    // its data is missing, and then a formatter of the default pattern still writes a date.
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        result = std::make_unique<icu::SimpleDateFormat>(status);
    }
    result->setTimeZone(timeZone);
    return result;
}

std::string format(const icu::DateFormat& formatter, Date date)
{
    icu::UnicodeString text;
    formatter.format(date.unixSeconds * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

// Finds the changes that set the clock back and returns, in time order, the span around each in
// which local readings occur twice. Zones that are not a BasicTimeZone can't list their
// transitions and give an empty result.
std::vector<DateInterval> repeatedHours(Date from, Date to, const icu::TimeZone& timeZone)
{
    std::vector<DateInterval> result;
    const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(&timeZone);
    if (zone == nullptr)
        return result;
    // The search reaches a day beyond both ends, since a change just outside may have a span that
    // extends into the period asked about.
    const double limit = (to.unixSeconds + 86'400.0) * 1000.0;
    icu::TimeZoneTransition transition;
    double t = (from.unixSeconds - 86'400.0) * 1000.0;
    while (zone->getNextTransition(t, false, transition)) {
        const double at = transition.getTime();
        // Stops past the limit, and also if a transition fails to move forward, which would
        // otherwise loop forever.
        if (at > limit || at <= t)
            break;
        const Date change{at / 1000.0};
        // The offset before the change minus the one after it. Going from +7,200 to +3,600 gives
        // 3,600, so the span runs from an hour before the change to an hour after it. A clock set
        // forward gives a negative value and adds nothing.
        const int64_t d = secondsFromGMT(timeZone, Date{change.unixSeconds - 1}) - secondsFromGMT(timeZone, change);
        if (d >= 1)
            result.push_back({Date{change.unixSeconds - static_cast<double>(d)},
                              Date{change.unixSeconds + static_cast<double>(d)}});
        t = at;
    }
    return result;
}

}  // namespace ostrel::Transcript
