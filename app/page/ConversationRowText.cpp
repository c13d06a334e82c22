/*
 * Composes the texts of a conversation row, with ICU doing the date work. The constructor builds
 * one formatter for dates in the current year and one for the rest, and shortDate() picks between
 * them on each call. The spoken label reuses the title and the count, so it names a conversation
 * by the same rules as title().
 */
#include "app/page/ConversationRowText.h"

#include "app/style/SpokenText.h"

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/fit/ScopeText.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>

namespace ostrel {

namespace {

constexpr double millisecondsPerSecond = 1000.0;

// Turns a skeleton, which names only the wanted fields, into the locale's own pattern. Null means
// ICU failed, and callers must check for it.
std::unique_ptr<icu::SimpleDateFormat> formatFor(const char16_t* skeleton, const icu::Locale& locale,
                                                 const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    // One check covers both calls above, since ICU functions do nothing once the status holds a
    // failure.
    if (U_FAILURE(status))
        return nullptr;
    format->setTimeZone(zone);
    return format;
}

int yearOf(Date date, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone, status));
    if (U_FAILURE(status))
        return 0;
    // ICU counts time in milliseconds: 2 seconds go in as 2000.
    calendar->setTime(date.unixSeconds * millisecondsPerSecond, status);
    return calendar->get(UCAL_EXTENDED_YEAR, status);
}

}  // namespace

ConversationRowText::ConversationRowText(const icu::Locale& locale, const icu::TimeZone& zone)
    : locale_(locale), zone_(zone.clone()), thisYear_(formatFor(u"MMMd", locale, zone)),
      otherYear_(formatFor(u"yyMd", locale, zone))
{
}

ConversationRowText::~ConversationRowText() = default;

std::string ConversationRowText::title(const Conversation& conversation)
{
    // The group test comes first, so a group gets its composed name whatever isContact says.
    if (conversation.isGroup)
        return ConversationLoader::composedGroupName(conversation);
    if (conversation.isContact)
        return conversation.displayName;
    return ConversationLoader::prettyNumber(conversation.displayName);
}

std::string ConversationRowText::count(int64_t messages) const
{
    if (messages == 1)
        return "1 message";
    return ScopeText::groupedNumber(messages) + " messages";
}

std::string ConversationRowText::shortDate(Date date, Date now) const
{
    // Calendar years in zone_ decide, not elapsed time: on 2 January, a date three days back
    // already takes the other year's format.
    icu::SimpleDateFormat* format = yearOf(date, *zone_) == yearOf(now, *zone_) ? thisYear_.get() : otherYear_.get();
    if (format == nullptr)
        return {};
    icu::UnicodeString text;
    format->format(date.unixSeconds * millisecondsPerSecond, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string ConversationRowText::accessibleLabel(const Conversation& conversation,
                                                 const std::optional<std::string>& snippet, Date now) const
{
    std::string label = title(conversation);
    if (conversation.isGroup)
        label += ", group";
    label += ", ";
    // An empty snippet counts as none. A group titled Trip with 12 messages then reads "Trip,
    // group, 12 messages, " followed by the day.
    label += snippet && !snippet->empty() ? *snippet : count(conversation.messageCount);
    label += ", ";
    label += SpokenText::day(conversation.lastMessageDate, now, *zone_, locale_);
    return label;
}

}  // namespace ostrel
