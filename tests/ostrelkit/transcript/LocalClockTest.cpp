#include "ostrelkit/transcript/LocalClock.h"

#include "support/TranscriptTestSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::Transcript;
using ostrel::test::zone;

namespace {

// 2024-03-09 12:05:00 UTC.
constexpr double march9 = 1'709'985'900;

struct Texts {
    std::string day, weekday, time, stamp;
    bool operator==(const Texts&) const = default;
};

Texts texts(const char* zoneName, double unixSeconds)
{
    LocalClock clock(*zone(zoneName));
    const Date date{unixSeconds};
    return {clock.day(date), clock.weekday(date), clock.time(date), clock.stamp(date)};
}

// The fallback formatters' texts, which the arithmetic must agree with.
Texts formatterTexts(const char* zoneName, double unixSeconds)
{
    const auto z = zone(zoneName);
    const Date date{unixSeconds};
    return {format(*formatter("yyyy-MM-dd", *z), date), format(*formatter("EEE", *z), date),
            format(*formatter("HH:mm", *z), date), format(*formatter("yyyy-MM-dd'T'HH:mm:ssxxx", *z), date)};
}

}  // namespace

TEST(LocalClock, TextsOfTheArithmetic)
{
    struct Case {
        const char* zone;
        double seconds;
        Texts expected;
    };
    const Case cases[] = {
        {"UTC", 0, {"1970-01-01", "Thu", "00:00", "1970-01-01T00:00:00+00:00"}},
        {"America/New_York", march9, {"2024-03-09", "Sat", "07:05", "2024-03-09T07:05:00-05:00"}},
        {"Asia/Kolkata", march9, {"2024-03-09", "Sat", "17:35", "2024-03-09T17:35:00+05:30"}},
        // Just before and just after local midnight.
        {"America/New_York", 1'710'046'799, {"2024-03-09", "Sat", "23:59", "2024-03-09T23:59:59-05:00"}},
        {"America/New_York", 1'710'046'800, {"2024-03-10", "Sun", "00:00", "2024-03-10T00:00:00-05:00"}},
        // Before 1970: negative local seconds still fall on the right day.
        {"UTC", -1, {"1969-12-31", "Wed", "23:59", "1969-12-31T23:59:59+00:00"}},
        {"America/Los_Angeles", -86'400 * 365.0, {"1968-12-31", "Tue", "16:00", "1968-12-31T16:00:00-08:00"}},
        {"UTC", 951'782'400, {"2000-02-29", "Tue", "00:00", "2000-02-29T00:00:00+00:00"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts(c.zone, c.seconds), c.expected) << c.zone << " " << c.seconds;
        EXPECT_EQ(formatterTexts(c.zone, c.seconds), c.expected) << c.zone << " " << c.seconds;
    }
}

TEST(LocalClock, FallsBackToFormattersOutsideTheArithmetic)
{
    // A fraction of a second goes to the formatters, which write the same whole-second texts.
    EXPECT_EQ(texts("UTC", 0.5), formatterTexts("UTC", 0.5));
    EXPECT_EQ(texts("UTC", 0.5).time, "00:00");

    // The year 10000 gets the formatter's day, and the cached day stays as it was.
    LocalClock clock(*zone("UTC"));
    EXPECT_EQ(clock.day(Date{march9}), "2024-03-09");
    const Date farFuture{253'402'300'800};  // 10000-01-01
    EXPECT_EQ(clock.day(farFuture), "10000-01-01");
    EXPECT_EQ(clock.stamp(Date{march9}), "2024-03-09T12:05:00+00:00");
    EXPECT_EQ(clock.day(Date{march9 + 60}), "2024-03-09");
}

TEST(LocalClock, RepeatedHours)
{
    const auto newYork = zone("America/New_York");
    // 2024-11-03 06:00 UTC: New York sets its clocks back from 02:00 EDT to 01:00 EST.
    const double fallBack = 1'730'613'600;
    const auto autumn = repeatedHours(Date{fallBack - 10 * 86'400.0}, Date{fallBack + 10 * 86'400.0}, *newYork);
    ASSERT_EQ(autumn.size(), 1u);
    EXPECT_EQ(autumn[0], (DateInterval{Date{fallBack - 3600}, Date{fallBack + 3600}}));

    // Only a spring change (2024-03-10) in the span: nothing.
    EXPECT_TRUE(repeatedHours(Date{march9}, Date{march9 + 5 * 86'400.0}, *newYork).empty());
    // A zone without changes: nothing.
    EXPECT_TRUE(repeatedHours(Date{fallBack - 86'400.0}, Date{fallBack}, *zone("Asia/Kolkata")).empty());

    // Changes up to a day outside the span count, and no further.
    EXPECT_EQ(repeatedHours(Date{fallBack + 86'000.0}, Date{fallBack + 90'000.0}, *newYork).size(), 1u);
    EXPECT_EQ(repeatedHours(Date{fallBack - 90'000.0}, Date{fallBack - 86'000.0}, *newYork).size(), 1u);
    EXPECT_TRUE(repeatedHours(Date{fallBack + 87'000.0}, Date{fallBack + 90'000.0}, *newYork).empty());

    // The label of the repeated hour names the zone's abbreviation, so the two passes differ.
    const auto label = formatter("HH:mm zz", *newYork);
    EXPECT_EQ(format(*label, Date{fallBack - 1800}), "01:30 EDT");
    EXPECT_EQ(format(*label, Date{fallBack + 1800}), "01:30 EST");
}
