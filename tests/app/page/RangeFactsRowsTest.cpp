/*
 * Checks the labelled rows of facts built from a conversation's statistics: which rows appear, in
 * what order, and how dates and counts are written. Each test passes statistics and a fixed "now"
 * to RangeFactsRules::facts and compares the rows; the fixture settles locale and time zone first,
 * because the expected texts depend on both.
 */
#include "app/page/RangeFactsRows.h"

#include "support/FitTestSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;
using Fact = RangeFactsRules::Fact;

namespace {

class RangeFactsRows : public test::LocaleAndZone {
protected:
    void SetUp() override
    {
        LocaleAndZone::SetUp();
        // In UTC the noon instants below fall on the days they are named for.
        use("UTC");
    }
    // 2026-03-05 and 2026-06-07, noon UTC; "now" in the same year.
    const Date march5{1'772'712'000.0};
    const Date june7{1'780'833'600.0};
    const Date now{1'790'000'000.0};
};

}  // namespace

TEST_F(RangeFactsRows, NoStatisticsNoRows)
{
    EXPECT_TRUE(RangeFactsRules::facts(std::nullopt, now).empty());
}

TEST_F(RangeFactsRows, RowsInOrderWithGroupedCountsAndZeros)
{
    const ConversationStats stats{.messages = 1234, .reactions = 0, .attachments = 56789,
                                  .speakers = "Me + Ana", .rangeStart = march5, .rangeEnd = june7};
    const std::vector<Fact> expected = {
        {"Dates", "Mar 5 to Jun 7"}, {"Messages", "1,234"},    {"Reactions", "0"},
        {"Attachments", "56,789"},   {"Speakers", "Me + Ana"},
    };
    EXPECT_EQ(RangeFactsRules::facts(stats, now), expected);
}

TEST_F(RangeFactsRows, DatesNeedBothEndsAndOneDayNamesItTwice)
{
    // With a start but no end the Dates row is left out, and the other four rows stay, zero counts
    // included.
    ConversationStats stats{.messages = 3, .speakers = "Me + them", .rangeStart = march5};
    std::vector<Fact> rows = RangeFactsRules::facts(stats, now);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.front().label, "Messages");

    stats.rangeEnd = march5;
    rows = RangeFactsRules::facts(stats, now);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front(), (Fact{"Dates", "Mar 5 to Mar 5"}));
}
