/*
 * Builds short phrases from dates, masked previews and counts. For a date, the years of both
 * moments are worked out in the caller's zone, their comparison picks one of two patterns, and a
 * formatter kept per thread writes the text. The kept ICU objects carry the zone of their last
 * use, so it is set anew before each use. The redact label is built on the review label, so the
 * two share their wording.
 */
#include "app/style/SpokenText.h"

#include "ostrelkit/base/Text.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ostrel::SpokenText {

namespace {

constexpr std::string_view bullet = "\u2022";
constexpr double millisecondsPerSecond = 1000.0;

// Making ICU's calendar and formatters costs hundreds of times what using them does, and a
// screen reader asks for a row's words, date and all, many times a key: each thread keeps the
// ones it made, a formatter for each locale and each of the two patterns.
struct DayFormats {
    std::unique_ptr<icu::GregorianCalendar> calendar;
    std::map<std::pair<std::string, bool>, std::unique_ptr<icu::SimpleDateFormat>> formats;
};

DayFormats& dayFormats()
{
    // Being per thread, the calendar and formatters can be changed on each call without a lock;
    // the raw pointers dayFormat returns stay owned here.
    thread_local DayFormats kept;
    return kept;
}

std::optional<int> yearOf(Date date, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::GregorianCalendar>& calendar = dayFormats().calendar;
    if (!calendar) {
        calendar = std::make_unique<icu::GregorianCalendar>(status);
        if (U_FAILURE(status)) {
            // Emptied so that the next call tries again rather than using a half-made calendar.
            calendar.reset();
            return std::nullopt;
        }
    }
    calendar->setTimeZone(zone);
    calendar->setTime(date.unixSeconds * millisecondsPerSecond, status);
    // The extended year runs on through zero and below, so years before and after the era's start
    // never compare equal.
    const int year = calendar->get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return year;
}

// The formatter of month and day, with the year or without, in `locale`'s order and words.
icu::SimpleDateFormat* dayFormat(const icu::Locale& locale, bool withYear)
{
    // Looking up a new key adds an empty slot; a failure below leaves it empty, and the next call
    // tries again.
    std::unique_ptr<icu::SimpleDateFormat>& format = dayFormats().formats[{locale.getName(), withYear}];
    if (format)
        return format.get();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    // The skeleton only names the fields wanted; the generator returns the locale's own order and
    // punctuation.
    const icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString(withYear ? u"yMMMMd" : u"MMMMd"), status);
    auto made = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    format = std::move(made);
    return format.get();
}

}  // namespace

std::string day(Date date, Date now, const icu::TimeZone& zone, const icu::Locale& locale)
{
    // Two failed lookups compare equal and drop the year; a single failure differs and shows it.
    const bool withYear = yearOf(date, zone) != yearOf(now, zone);
    icu::SimpleDateFormat* format = dayFormat(locale, withYear);
    if (format == nullptr)
        return {};
    format->setTimeZone(zone);
    icu::UnicodeString text;
    format->format(date.unixSeconds * millisecondsPerSecond, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string reviewItem(std::string_view title, std::string_view masked)
{
    if (masked.find(bullet) == std::string_view::npos)
        return std::string(title) + ", " + std::string(masked);
    std::string tail;
    // Works on bytes, skipping whole bullets wherever they stand: "••••1234" leaves "1234", spoken
    // as "Title ending 1234".
    for (size_t at = 0; at < masked.size();) {
        if (masked.substr(at, bullet.size()) == bullet) {
            at += bullet.size();
            continue;
        }
        tail += masked[at++];
    }
    if (tail.empty())
        return std::string(title);
    return std::string(title) + " ending " + tail;
}

std::string redact(std::string_view title, std::string_view masked)
{
    const std::string label = reviewItem(title, masked);
    const U16String text = toUtf16(label);
    // Characters are Unicode scalars here: a title starts with a letter, never a cluster.
    UChar32 first = 0, second = 0;
    int32_t offset = 0;
    const auto length = static_cast<int32_t>(text.size());
    if (offset < length)
        U16_NEXT(text.data(), offset, length, first);
    // One UTF-16 unit, or two for a surrogate pair, so the split below never cuts a character in
    // half.
    const int32_t firstEnd = offset;
    if (offset < length)
        U16_NEXT(text.data(), offset, length, second);
    // The offset has moved past firstEnd only if a second character was read; "Card" passes on its
    // "a", "API" stops at "P".
    if (offset > firstEnd && u_isULowercase(second)) {
        const std::string head = lowercased(toUtf8(U16View(text).substr(0, static_cast<size_t>(firstEnd))));
        return "Redact " + head + toUtf8(U16View(text).substr(static_cast<size_t>(firstEnd)));
    }
    return "Redact " + label;
}

std::string conversations(int count)
{
    // Zero takes the plural.
    return std::to_string(count) + (count == 1 ? " conversation" : " conversations");
}

}  // namespace ostrel::SpokenText
