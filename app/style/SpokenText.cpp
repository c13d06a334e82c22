#include "app/style/SpokenText.h"

#include "ostrelkit/base/Text.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <memory>
#include <optional>

namespace ostrel::SpokenText {

namespace {

constexpr std::string_view bullet = "\u2022";
constexpr double millisecondsPerSecond = 1000.0;

std::optional<int> yearOf(Date date, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zone.clone(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar.setTime(date.unixSeconds * millisecondsPerSecond, status);
    const int year = calendar.get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return year;
}

}  // namespace

std::string day(Date date, Date now, const icu::TimeZone& zone, const icu::Locale& locale)
{
    const bool withYear = yearOf(date, zone) != yearOf(now, zone);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString(withYear ? u"yMMMMd" : u"MMMMd"), status);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    format.setTimeZone(zone);
    icu::UnicodeString text;
    format.format(date.unixSeconds * millisecondsPerSecond, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string reviewItem(std::string_view title, std::string_view masked)
{
    if (masked.find(bullet) == std::string_view::npos)
        return std::string(title) + ", " + std::string(masked);
    std::string tail;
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
    const int32_t firstEnd = offset;
    if (offset < length)
        U16_NEXT(text.data(), offset, length, second);
    if (offset > firstEnd && u_isULowercase(second)) {
        const std::string head = lowercased(toUtf8(U16View(text).substr(0, static_cast<size_t>(firstEnd))));
        return "Redact " + head + toUtf8(U16View(text).substr(static_cast<size_t>(firstEnd)));
    }
    return "Redact " + label;
}

}  // namespace ostrel::SpokenText
