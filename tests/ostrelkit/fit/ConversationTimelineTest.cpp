#include "ostrelkit/fit/ConversationTimeline.h"
#include "support/FitTestSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::test::message;

namespace {

class ConversationTimelineTest : public ostrel::test::LocaleAndZone {
protected:
    ConversationTimeline build(const std::vector<MessageRecord>& records) const
    {
        return ConversationTimeline(records, *calendar());
    }
};

constexpr double day = 86'400;
constexpr double hour = 3'600;
// Saturday 2024-03-09 00:00 in New York (-05:00); the clocks go forward the next night.
constexpr double march9 = 1'709'960'400;

TEST_F(ConversationTimelineTest, OneRecordIsOneDayBin)
{
    const auto timeline = build({message(march9 + 15 * hour)});
    EXPECT_EQ(timeline.unit, ConversationTimeline::Unit::day);
    ASSERT_EQ(timeline.bins.size(), 1u);
    EXPECT_EQ(timeline.bins[0], (TimelineBin{Date{march9}, Date{march9 + day}, 1, 2 + 9 + 2 + 21}));
    EXPECT_EQ(timeline.peak, 1);
    EXPECT_EQ(timeline.totalMessages, 1);
    EXPECT_EQ(timeline.span, (DateRange{Date{march9 + 15 * hour}, Date{march9 + 15 * hour}}));
}

TEST_F(ConversationTimelineTest, BytesCountTheDayHeadingOncePerDay)
{
    // Out of order: the third record returns to the first day after another day was counted.
    const auto timeline = build({message(march9 + 10 * hour, "Me", "Hi"),
                                 message(march9 - day + 10 * hour, "Them", "Hello", 3),
                                 message(march9 + 11 * hour, "Them", "caf\u00e9")});
    ASSERT_EQ(timeline.bins.size(), 2u);
    EXPECT_EQ(timeline.bins[0].bytes, 4 + 9 + 5 + 36 + 21);
    EXPECT_EQ(timeline.bins[1].bytes, (2 + 9 + 2 + 21) + (4 + 9 + 5));
    EXPECT_EQ(timeline.bins[1].messages, 2);
    EXPECT_EQ(timeline.peak, 2);
    EXPECT_EQ(timeline.totalMessages, 3);
}

TEST_F(ConversationTimelineTest, TheUnitFollowsTheLengthOfTheSpan)
{
    const double start = march9 + 12 * hour;
    struct Case {
        double seconds;
        ConversationTimeline::Unit unit;
    };
    const Case cases[] = {
        {120 * day, ConversationTimeline::Unit::day},
        {120 * day + 1, ConversationTimeline::Unit::week},
        {730 * day, ConversationTimeline::Unit::week},
        {730 * day + 1, ConversationTimeline::Unit::month},
    };
    for (const Case& c : cases) {
        const auto timeline = build({message(start), message(start + c.seconds)});
        EXPECT_EQ(timeline.unit, c.unit) << c.seconds;
        // Whatever the unit, the bins tile the span without gaps, empty periods included.
        for (size_t i = 1; i < timeline.bins.size(); ++i)
            ASSERT_EQ(timeline.bins[i].start, timeline.bins[i - 1].end) << c.seconds;
        EXPECT_LE(timeline.domain().lower, Date{start});
        EXPECT_GT(timeline.domain().upper, Date{start + c.seconds});
        int64_t messages = 0;
        for (const auto& bin : timeline.bins)
            messages += bin.messages;
        EXPECT_EQ(messages, 2);
    }
    const auto days = build({message(start), message(start + 120 * day)});
    EXPECT_EQ(days.bins.size(), 121u);
    EXPECT_EQ(days.bins[60].messages, 0);
    EXPECT_EQ(days.bins[60].bytes, 0);

    // Months start on the first at local midnight.
    const auto months = build({message(start), message(start + 731 * day)});
    EXPECT_EQ(months.bins.front().start, Date{1'709'269'200});  // 2024-03-01 00:00 -05:00
    EXPECT_EQ(months.bins.size(), 25u);
}

TEST_F(ConversationTimelineTest, WeeksBeginOnTheLocalesFirstWeekday)
{
    // Wednesday 2024-01-03 noon to 130 days later, in New York.
    const double wednesday = 1'704'301'200;
    struct Case {
        const char* locale;
        double firstBinStart;
    };
    const Case cases[] = {
        {"en_US", 1'703'998'800},    // Sunday 2023-12-31 00:00 -05:00
        {"en_GB", 1'704'085'200},   // Monday 2024-01-01 00:00 -05:00
    };
    for (const Case& c : cases) {
        use("America/New_York", c.locale);
        const auto timeline = build({message(wednesday), message(wednesday + 130 * day)});
        ASSERT_EQ(timeline.unit, ConversationTimeline::Unit::week) << c.locale;
        EXPECT_EQ(timeline.bins.front().start, Date{c.firstBinStart}) << c.locale;
        // The week holding the change to summer time is an hour short.
        for (const auto& bin : timeline.bins) {
            const double length = bin.end.unixSeconds - bin.start.unixSeconds;
            EXPECT_TRUE(length == 7 * day || length == 7 * day - hour) << c.locale << " " << bin.start.unixSeconds;
        }
    }
}

TEST_F(ConversationTimelineTest, DaysFollowTheZonesChangesOfClock)
{
    struct Case {
        const char* zone;
        double record;     // noon of the day of the change
        double dayStart;
        double dayEnd;
    };
    const Case cases[] = {
        // New York springs forward at 02:00: a day of 23 hours.
        {"America/New_York", 1'710'086'400, 1'710'046'800, 1'710'129'600},
        // São Paulo skipped midnight: the day starts at 01:00.
        {"America/Sao_Paulo", 1'541'340'000, 1'541'300'400, 1'541'383'200},
        // Havana repeated the hour after midnight: the day starts at the first midnight and lasts 25 hours.
        {"America/Havana", 1'572'800'400, 1'572'753'600, 1'572'843'600},
    };
    for (const Case& c : cases) {
        use(c.zone);
        const auto timeline = build({message(c.record)});
        ASSERT_EQ(timeline.bins.size(), 1u) << c.zone;
        EXPECT_EQ(timeline.bins[0].start, Date{c.dayStart}) << c.zone;
        EXPECT_EQ(timeline.bins[0].end, Date{c.dayEnd}) << c.zone;
    }
}

TEST_F(ConversationTimelineTest, ProratedSumsAndBinIndex)
{
    // Day 1: three messages; day 2 empty; day 3: one message.
    const auto timeline = build({message(march9 - 2 * day + hour, "Me", "abc"), message(march9 - 2 * day + 2 * hour, "", ""),
                                 message(march9 - 2 * day + 3 * hour, "", ""), message(march9 + hour)});
    ASSERT_EQ(timeline.bins.size(), 3u);
    ASSERT_EQ(timeline.bins[0].bytes, 53);  // 2 + 9 + 3 + 21, then 9 and 9
    ASSERT_EQ(timeline.bins[0].messages, 3);
    const Date first = timeline.bins[0].start;
    const DateRange firstHalf{first, Date{first.unixSeconds + day / 2}};
    EXPECT_EQ(timeline.bytes(firstHalf), 26);     // 53 / 2, truncated
    EXPECT_EQ(timeline.messages(firstHalf), 2);   // 1.5 rounds away from zero
    EXPECT_EQ(timeline.bytes(timeline.domain()), 53 + 34);
    EXPECT_EQ(timeline.messages(timeline.domain()), 4);
    EXPECT_EQ(timeline.bytes(DateRange{Date{0}, Date{1}}), 0);
    EXPECT_EQ(ConversationTimeline().bytes(DateRange{Date{0}, Date{1e12}}), 0);

    const std::pair<double, size_t> indices[] = {
        {first.unixSeconds - 1, 0}, {first.unixSeconds, 0}, {timeline.bins[1].start.unixSeconds, 1},
        {timeline.bins[2].start.unixSeconds - 1, 1}, {timeline.bins[2].end.unixSeconds + day, 2},
    };
    for (const auto& [date, index] : indices)
        EXPECT_EQ(timeline.binIndex(Date{date}), index) << date;
    EXPECT_EQ(ConversationTimeline().binIndex(Date{0}), 0u);
}

TEST_F(ConversationTimelineTest, FitStartWalksBackFromTheEnd)
{
    // Two days of 100 bytes each, the second ending at `end`.
    std::vector<MessageRecord> records{message(march9 - day + hour, "", std::string(70, 'a')),
                                       message(march9 + hour, "", std::string(70, 'b'))};
    const auto timeline = build(records);
    ASSERT_EQ(timeline.bins.size(), 2u);
    ASSERT_EQ(timeline.bins[0].bytes, 100);
    ASSERT_EQ(timeline.bins[1].bytes, 100);
    const Date end = timeline.bins[1].end;
    const Date middle{march9 + day / 2};

    EXPECT_EQ(timeline.fitStart(end, 200), std::nullopt);
    EXPECT_EQ(timeline.fitStart(end, 1000), std::nullopt);
    EXPECT_EQ(timeline.fitStart(end, 0), end);
    EXPECT_EQ(timeline.fitStart(end, 50), middle);                      // half of the last day
    EXPECT_EQ(timeline.fitStart(end, 150), Date{march9 - day / 2});     // half of the day before
    // Ending inside a bin: only the covered part of it counts, and top is the end date.
    EXPECT_EQ(timeline.fitStart(middle, 0), middle);
    EXPECT_EQ(timeline.fitStart(middle, 25), Date{march9 + day / 4});
    EXPECT_EQ(timeline.fitStart(Date{march9 - day}, 10), std::nullopt);  // nothing before the end
}

TEST_F(ConversationTimelineTest, NoRecords)
{
    const auto timeline = build({});
    EXPECT_EQ(timeline, ConversationTimeline());
    EXPECT_EQ(timeline.domain(), (DateRange{Date::distantPast(), Date::distantFuture()}));
    EXPECT_EQ(timeline.fitStart(Date{0}, 0), std::nullopt);
}

}  // namespace
