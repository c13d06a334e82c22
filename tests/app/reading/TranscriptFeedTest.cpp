/*
 * Pins the exact strings that TranscriptFeed's helpers return, each called without an instance and
 * fed literal inputs. Absent input takes two forms: scrollKey and readingSubtitle still return a
 * string, while themName and selectedText return nullopt. The tests share no objects, but the
 * subtitle test changes ICU's process-wide default locale, so it has to put it back before another
 * test runs.
 */
#include "app/reading/TranscriptFeed.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

namespace ostrel {
namespace {

TEST(TranscriptFeed, ScrollKeyNamesConversationAndRange)
{
    EXPECT_EQ(TranscriptFeed::scrollKey(std::string("c1"), std::nullopt), "c1|all");
    EXPECT_EQ(TranscriptFeed::scrollKey(std::nullopt, std::nullopt), "|all");
    // Both bounds carry one decimal even when whole, so ranges that differ by half a second get
    // different keys.
    EXPECT_EQ(TranscriptFeed::scrollKey(std::string("c1"), DateRange{Date{1700000000}, Date{1700086400.5}}),
              "c1|1700000000.0-1700086400.5");
}

TEST(TranscriptFeed, SubtitleNeedsBothDatesAndCountsOnlyPresentReactions)
{
    // The user's locale writes the dates and groups the counts.
    struct PinnedLocale {
        // Initialized before the constructor body runs, so it holds the locale that was the
        // default before en_US replaces it.
        icu::Locale before = icu::Locale::getDefault();
        PinnedLocale()
        {
            UErrorCode status = U_ZERO_ERROR;
            icu::Locale::setDefault(icu::Locale("en_US"), status);
        }
        ~PinnedLocale()
        {
            UErrorCode status = U_ZERO_ERROR;
            icu::Locale::setDefault(before, status);
        }
    } pinned;
    ConversationStats stats;
    stats.messages = 1;
    EXPECT_EQ(TranscriptFeed::readingSubtitle(stats), "");
    // Noon UTC falls on the same calendar day in zones from UTC-12 to just short of UTC+12.
    stats.rangeStart = Date{1717243200};  // 2024-06-01 12:00 UTC
    EXPECT_EQ(TranscriptFeed::readingSubtitle(stats), "");
    stats.rangeEnd = Date{1719748800};  // 2024-06-30 12:00 UTC
    // The noun stays plural for a count of 1, and reactions, not yet set, add no segment.
    EXPECT_EQ(TranscriptFeed::readingSubtitle(stats), "June 1, 2024 to June 30, 2024  \u00B7  1 messages");
    stats.messages = 1234;
    stats.reactions = 2;
    EXPECT_EQ(TranscriptFeed::readingSubtitle(stats),
              "June 1, 2024 to June 30, 2024  \u00B7  1,234 messages  \u00B7  2 reactions");
    EXPECT_EQ(TranscriptFeed::readingSubtitle(std::nullopt), "");
    // Rows of the range the transcript leaves out are named beside the count, so that the
    // count and the sidebar's count of the conversation's rows add up.
    EXPECT_EQ(TranscriptFeed::readingSubtitle(stats, 1),
              "June 1, 2024 to June 30, 2024  \u00B7  1,234 messages  \u00B7  1 not shown  \u00B7  2 reactions");
    // A count of zero reads the same as leaving the argument out.
    EXPECT_EQ(TranscriptFeed::readingSubtitle(stats, 0),
              "June 1, 2024 to June 30, 2024  \u00B7  1,234 messages  \u00B7  2 reactions");
}

TEST(TranscriptFeed, ThemIsTheTitlesFirstWordForOneToOneChats)
{
    EXPECT_EQ(TranscriptFeed::themName("  Ann  Lee", false, false), "Ann");
    // Either flag alone is enough to give no name.
    EXPECT_EQ(TranscriptFeed::themName("Ann Lee", true, false), std::nullopt);
    EXPECT_EQ(TranscriptFeed::themName("Ann Lee", false, true), std::nullopt);
    EXPECT_EQ(TranscriptFeed::themName("   ", false, false), std::nullopt);
}

TEST(TranscriptFeed, SelectedTextTrimsLineBreaksAndStaysInsideThePayload)
{
    const std::string payload = "ab\ncd\n\n";
    struct Case {
        std::optional<TextRange> range;
        std::optional<std::string> expected;
    };
    // The payload is 7 units long. {1, 4} keeps its inner line break; {2, 1} and {5, 2} cover only
    // breaks, so nothing remains; {3, 5} would end at 8, past the payload, and is refused rather
    // than clamped.
    const Case cases[] = {
        {TextRange{1, 4}, "b\ncd"},
        {TextRange{2, 1}, std::nullopt},
        {TextRange{5, 2}, std::nullopt},
        {TextRange{3, 5}, std::nullopt},
        {TextRange{3, 0}, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptFeed::selectedText(payload, c.range), c.expected)
            << (c.range ? c.range->location : -1) << "," << (c.range ? c.range->length : -1);
}

}  // namespace
}  // namespace ostrel
