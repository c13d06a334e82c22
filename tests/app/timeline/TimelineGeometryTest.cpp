/*
 * Pins down the arithmetic that places a timeline on its chart: dates to points and back, the band
 * with its limit, bar heights, the caption and the axis ticks. The functions are called directly,
 * and nothing is kept between calls. Dates are days counted from March 1, 2024 UTC, and the tick
 * tests also lean on the fixture's zone and locale, which decide where weeks and months begin and
 * how labels read.
 */
#include "app/timeline/TimelineGeometry.h"

#include "app/timeline/TimelineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel::test {
namespace {

using namespace TimelineGeometry;

class TimelineGeometryTest : public TimelineTest {};

TEST_F(TimelineGeometryTest, DatesMapOntoTheChartCutAtItsEdges)
{
    // Ten days on 1,000 points make 100 points a day, so day 2 lies at 200.
    const DateRange domain{at(0), at(10)};
    struct Case {
        const char* what;
        DateRange range;
        Span span;
    };
    // A range outside the domain shrinks to an empty span at the nearer edge, and one given
    // backwards is put in order first.
    const Case cases[] = {
        {"inside", {at(2), at(5)}, {200, 500}},
        {"wholly before", {at(-9), at(-1)}, {0, 0}},
        {"wholly after", {at(11), at(20)}, {1000, 1000}},
        {"crossing the start", {at(-1), at(3)}, {0, 300}},
        {"crossing the end", {at(8), at(30)}, {800, 1000}},
        {"given backwards", {at(5), at(2)}, {200, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xRange(c.range, domain, 1000), c.span) << c.what;
    // With both ends of the domain equal there is no scale to divide by, so the result is fixed.
    EXPECT_EQ(xRange({at(2), at(5)}, {at(3), at(3)}, 1000), (Span{0, 0})) << "a zero-length domain maps to 0";
    EXPECT_EQ(dateAt(-5, 1000, domain), at(0));
    EXPECT_EQ(dateAt(2000, 1000, domain), at(10));
    EXPECT_EQ(dateAt(100, 0, domain), at(0)) << "no width";
}

TEST_F(TimelineGeometryTest, TheLimitIsHeldInsideTheBandAndShownAwayFromTheEdges)
{
    const DateRange domain{at(0), at(10)};
    const Chart inside = chart({at(2), at(6)}, domain, at(4), 1000);
    EXPECT_EQ(inside.fitX, 400);
    EXPECT_EQ(inside.clampedFitX, 400);
    EXPECT_TRUE(inside.showsLimit);

    const Chart before = chart({at(2), at(6)}, domain, at(1), 1000);
    EXPECT_EQ(before.clampedFitX, 200) << "a limit before the band is held at its start";
    EXPECT_TRUE(before.showsLimit) << "the line itself stays where the limit is";

    EXPECT_EQ(chart({at(2), at(6)}, domain, std::nullopt, 1000).clampedFitX, 200) << "no limit: the band's start";
    EXPECT_FALSE(chart({at(2), at(6)}, domain, std::nullopt, 1000).showsLimit);
    // At 100 points a day, 0.009 days is 0.9 points from the edge and 0.011 days is 1.1; day 9.991
    // is 0.9 points from the other end.
    EXPECT_FALSE(chart({at(0), at(6)}, domain, at(0.009), 1000).showsLimit) << "within a point of the edge";
    EXPECT_TRUE(chart({at(0), at(6)}, domain, at(0.011), 1000).showsLimit);
    EXPECT_FALSE(chart({at(0), at(10)}, domain, at(9.991), 1000).showsLimit);
}

TEST_F(TimelineGeometryTest, BarsStandOnASquareRootScaleWithAFloor)
{
    EXPECT_EQ(barHeight(0, 100), 0) << "an empty bin has no bar";
    // The height is 10 times the square root of the share, so 49 of 100 gives 7. One of 100 would
    // give 1 and is raised to the floor of 1.2.
    EXPECT_DOUBLE_EQ(barHeight(1, 100), 1.2) << "1 message of a peak of 100: 12 % of 10";
    EXPECT_DOUBLE_EQ(barHeight(100, 100), 10);
    EXPECT_DOUBLE_EQ(barHeight(49, 100), 7);
    EXPECT_EQ(barScaleTop(0), 1);
    EXPECT_EQ(barScaleTop(1), 1);

    const TimelineBin bin{at(0), at(1), 1, 0};
    EXPECT_EQ(xBounds(bin, 60), (DateRange{at(0.2), at(0.8)})) << "60 bins: 20 % each side";
    const DateRange many = xBounds(bin, 61);
    EXPECT_NEAR(many.lower.unixSeconds, at(0.14).unixSeconds, 1e-3) << "61 bins: 14 %";
    EXPECT_NEAR(many.upper.unixSeconds, at(0.86).unixSeconds, 1e-3);
}

TEST_F(TimelineGeometryTest, TheCaptionIsCentredButStaysInsideTheChart)
{
    EXPECT_EQ(captionLeft(80, 500, 1000), 460);
    // Centred at 10, an 80-point caption would start at -30; centred at 990, it would end at
    // 1,030.
    EXPECT_EQ(captionLeft(80, 10, 1000), 0);
    EXPECT_EQ(captionLeft(80, 990, 1000), 920);
}

TEST_F(TimelineGeometryTest, TickUnitFollowsTheSpan)
{
    // March 1, 2024 is a Friday; US weeks start on Sunday.
    const auto first = [](double days) {
        // So great a width leaves far more than 44 points between boundaries: no tick is dropped
        // for space, and the first one shows which unit was chosen.
        const auto ticks = axisTicks({at(0), at(days)}, 100000);
        return ticks.empty() ? Tick{} : ticks.front();
    };
    EXPECT_EQ(first(120).date, at(2)) << "120 days: weeks";
    EXPECT_EQ(first(120).label, "Mar 3");
    EXPECT_EQ(first(900).date, at(31)) << "900 days: months";
    EXPECT_EQ(first(900).label, "Apr");
    EXPECT_EQ(first(901).date, Date{1735689600.0}) << "901 days: years";
    EXPECT_EQ(first(901).label, "2025");

    const auto months = axisTicks({at(0), at(900)}, 100000);
    const auto january = std::find_if(months.begin(), months.end(), [](const Tick& t) { return t.label == "2025"; });
    ASSERT_NE(january, months.end()) << "a January boundary is named by its year";
    EXPECT_EQ(std::prev(january)->label, "Dec");
}

TEST_F(TimelineGeometryTest, TicksKeep44PointsApartAnd24FromTheEnd)
{
    // Weekly boundaries of a 70-day domain on 700 points: every 70 points from x = 20.
    auto ticks = axisTicks({at(0), at(70)}, 700);
    ASSERT_FALSE(ticks.empty());
    EXPECT_DOUBLE_EQ(ticks.front().x, 23) << "labels start 3 points right of the boundary";
    EXPECT_DOUBLE_EQ(ticks.back().x, 653) << "650 < 676; the next boundary lies after the end";

    // On 300 points the boundaries are 30 apart: every other one is dropped.
    ticks = axisTicks({at(0), at(70)}, 300);
    // Spacing counts from the last tick kept: day 9 lies 30 points after day 2 and goes, while day
    // 16 lies 60 points after day 2 and stays.
    std::vector<Date> dates;
    for (const Tick& tick : ticks)
        dates.push_back(tick.date);
    EXPECT_EQ(dates, (std::vector<Date>{at(2), at(16), at(30), at(44), at(58)}));

    // 66 days on 660 points: the boundary at 650 is under 24 points from the end.
    ticks = axisTicks({at(0), at(66)}, 660);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.back().date, at(58));
    EXPECT_TRUE(axisTicks({at(3), at(3)}, 700).empty()) << "a zero-length domain has no ticks";
}

}  // namespace
}  // namespace ostrel::test
