/*
 * Translates command-line arguments into the settings, date range and redactions of one
 * conversation's rendering. Days go through ICU calendars in the default time zone, and redactions
 * are split by a regular expression. Malformed text ends in a UsageError that quotes it, so the
 * options are returned only when all of them parsed.
 */
#include "tools/kit/ScopeOptions.h"

#include "tools/kit/Categories.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <charconv>
#include <regex>
#include <string>
#include <string_view>

namespace ostrel::kit {
namespace {

// Midnight at the start of a local calendar day "YYYY-MM-DD" in the default time zone.
Date localMidnight(const std::string& text, std::string_view option)
{
    // Checks the shape only, which also keeps std::stoi within range; whether the day exists is
    // left to the calendar.
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch parts;
    if (!std::regex_match(text, parts, form))
        throw UsageError(std::string(option) + " takes a day as YYYY-MM-DD, not \"" + text + "\"");
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    // A lenient calendar would roll 2024-02-30 over to March 1; a strict one reports an error
    // instead. Fields are checked only when the time is computed, so the status is tested after
    // getTime.
    calendar.setLenient(false);
    calendar.clear();
    // ICU counts months from zero, so "03" is passed as 2.
    calendar.set(std::stoi(parts[1]), std::stoi(parts[2]) - 1, std::stoi(parts[3]), 0, 0, 0);
    const UDate millis = calendar.getTime(status);
    if (U_FAILURE(status))
        throw UsageError(std::string(option) + " names no calendar day: \"" + text + "\"");
    return Date{millis / 1000.0};
}

// The day after a local day, at its midnight.
Date nextLocalMidnight(Date midnight)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    calendar.setTime(midnight.unixSeconds * 1000.0, status);
    // Adds a calendar day, not 86400 seconds, because a day on which the clocks change can last 23
    // or 25 hours.
    calendar.add(UCAL_DATE, 1, status);
    return Date{calendar.getTime(status) / 1000.0};
}

// Parses one bound of a redaction range; whole is the complete option text, kept for the error
// message.
int64_t number(std::string_view text, const std::string& whole)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The regular expression lets through any run of digits, so a bound too large for int64_t is
    // caught here by the error code.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError("--redact takes GUID or GUID:LO-HI, not \"" + whole + "\"");
    return value;
}

// "GUID" hides the whole message; "GUID:LO-HI" the UTF-16 units LO to HI of its body.
Redaction parseRedaction(const std::string& text)
{
    // The first group is greedy, so a guid may itself contain colons: "a:b:3-7" gives guid "a:b"
    // and range 3 to 7. Text without a well-formed range, such as "a:3", does not match and is
    // taken whole as a guid.
    static const std::regex ranged(R"((.+):(\d+)-(\d+))");
    std::smatch parts;
    if (std::regex_match(text, parts, ranged)) {
        const int64_t lower = number(parts[2].str(), text);
        const int64_t upper = number(parts[3].str(), text);
        if (upper < lower)
            throw UsageError("--redact range ends before it starts: \"" + text + "\"");
        return Redaction{parts[1], IntRange{lower, upper}};
    }
    if (text.empty())
        throw UsageError("--redact needs a message guid");
    return Redaction{text, std::nullopt};
}

}  // namespace

ScopeOptions scopeOptions(const Arguments& arguments)
{
    ScopeOptions options;
    ExportSettings& settings = options.settings;
    settings.trim.dropAttachmentPlaceholders = arguments.flag("drop-attachments");
    settings.trim.dropReactions = arguments.flag("drop-reactions");
    settings.anonymizeSpeakers = arguments.flag("anonymize");
    settings.showSystemEvents = !arguments.flag("no-events");
    settings.enabledDetectors = parseFlags(arguments.option("flags").value_or("none"));
    settings.enabledScrubbers = parseRemovals(arguments.option("remove").value_or("none"));
    const auto from = arguments.option("from");
    const auto to = arguments.option("to");
    // With neither day given the range stays empty, which means the whole history; with one, the
    // other side gets a bound far beyond real dates.
    if (from || to) {
        const Date lower = from ? localMidnight(*from, "--from") : Date{-1e18};
        // Records carry whole seconds: the last second of the day closes the range.
        const Date upper = to ? Date{nextLocalMidnight(localMidnight(*to, "--to")).unixSeconds - 1} : Date{1e18};
        // The same day on both sides passes, running from its midnight to its last second. From
        // 2024-03-02 to 2024-03-01 fails, since the upper bound is one second before the lower.
        if (upper < lower)
            throw UsageError("--to is before --from");
        options.dateRange = Export::DateRange{lower, upper};
    }
    for (const std::string& text : arguments.options("redact"))
        options.redactions.add(parseRedaction(text));
    return options;
}

}  // namespace ostrel::kit
