/*
 * Builds the strings that describe a transcript page from model values: a key, a date, a subtitle,
 * a first name and a selected passage. The functions keep no state and can be called in any order.
 * Missing or unusable input yields an empty string or nullopt, except in the scroll key, which
 * writes an absent ID as empty and absent bounds as "all".
 */
#include "app/reading/TranscriptFeed.h"

#include "ostrelkit/base/DateSkeleton.h"
#include "ostrelkit/fit/ScopeText.h"

#include <charconv>
#include <memory>


namespace ostrel::TranscriptFeed {

namespace {

std::string seconds(double value)
{
    char buffer[64];
    // Without a precision argument, to_chars writes the fewest digits that read back as the same
    // double, so different bounds keep different keys.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // A whole number comes out without a point: 1717200000 becomes "1717200000.0", while
    // 1717200000.5 stays as it is.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

}  // namespace

std::string scrollKey(const std::optional<std::string>& selectedID, const std::optional<DateRange>& bounds)
{
    std::string key = selectedID.value_or("") + "|";
    if (!bounds)
        return key + "all";
    return key + seconds(bounds->lower.unixSeconds) + "-" + seconds(bounds->upper.unixSeconds);
}

std::string longDate(Date date)
{
    return dateBySkeleton(date, "yMMMMd");
}

std::string readingSubtitle(const std::optional<ConversationStats>& stats, int64_t notShown)
{
    if (!stats || !stats->rangeStart || !stats->rangeEnd)
        return {};
    static constexpr std::string_view separator = "  \u00B7  ";
    std::string subtitle = longDate(*stats->rangeStart) + " to " + longDate(*stats->rangeEnd);
    subtitle += std::string(separator) + ScopeText::groupedNumber(stats->messages) + " messages";
    // The sidebar counts the rows of the conversation, these among them: saying so keeps the
    // two numbers from contradicting each other.
    if (notShown >= 1)
        subtitle += std::string(separator) + ScopeText::groupedNumber(notShown) + " not shown";
    if (stats->reactions >= 1)
        subtitle += std::string(separator) + ScopeText::groupedNumber(stats->reactions) + " reactions";
    return subtitle;
}

std::optional<std::string> themName(const std::string& pageTitle, bool isGroup, bool anonymized)
{
    if (isGroup || anonymized)
        return std::nullopt;
    size_t start = 0;
    while (start < pageTitle.size()) {
        const size_t space = pageTitle.find(' ', start);
        const size_t end = space == std::string::npos ? pageTitle.size() : space;
        // An empty piece means a leading or repeated space, so " Ann Lee" skips position 0 and
        // returns "Ann".
        if (end > start)
            return pageTitle.substr(start, end - start);
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> selectedText(const std::string& payload, const std::optional<TextRange>& range)
{
    if (!range || range->length < 1 || range->location < 0)
        return std::nullopt;
    // The range counts UTF-16 units, not the payload's UTF-8 bytes, so it is checked and cut on
    // the converted text.
    const U16String text = toUtf16(payload);
    const auto length = static_cast<int64_t>(text.size());
    // Subtracting avoids the overflow that location + length could cause. With 10 units and
    // location 8, a length of 3 exceeds the 2 left and gives nothing.
    if (range->location > length || range->length > length - range->location)
        return std::nullopt;
    U16View picked = U16View(text).substr(static_cast<size_t>(range->location), static_cast<size_t>(range->length));
    while (!picked.empty() && isNewline(picked.front()))
        picked.remove_prefix(1);
    while (!picked.empty() && isNewline(picked.back()))
        picked.remove_suffix(1);
    if (picked.empty())
        return std::nullopt;
    return toUtf8(picked);
}

}  // namespace ostrel::TranscriptFeed
