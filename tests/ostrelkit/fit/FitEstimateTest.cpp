#include "ostrelkit/fit/FitEstimate.h"
#include "ostrelkit/fit/TargetCatalog.h"
#include "support/FitTestSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::test::message;

namespace {

constexpr double daySeconds = 86'400;
constexpr double hourSeconds = 3'600;
constexpr double jan1 = 1'704'067'200;  // 2024-01-01 00:00 UTC

class FitEstimateTest : public ostrel::test::LocaleAndZone {
protected:
    void SetUp() override
    {
        LocaleAndZone::SetUp();
        use("UTC");
    }
    FitInputs chatGptFree() const
    {
        FitInputs inputs;
        inputs.target = TargetCatalog::builtin()[0];
        inputs.plan = inputs.target.conservativeTier();
        return inputs;
    }
    // One message of exactly `bytes` on each of `days` days from 2024-01-01.
    ConversationTimeline daily(int days, int64_t bytes) const
    {
        std::vector<MessageRecord> records;
        for (int i = 0; i < days; ++i)
            records.push_back(message(jan1 + i * daySeconds + 12 * hourSeconds, "", std::string(static_cast<size_t>(bytes - 30), 'x')));
        return ConversationTimeline(records, *calendar());
    }
};

TEST_F(FitEstimateTest, TheByteBudgetFollowsTheRatio)
{
    const FitInputs inputs = chatGptFree();
    const ConversationTimeline timeline;
    const std::pair<double, int64_t> cases[] = {{1, 44'160}, {2, 22'080}, {0.5, 88'320}};
    for (const auto& [ratio, budget] : cases) {
        const FitEstimate estimate{inputs, timeline, ratio};
        EXPECT_EQ(estimate.pasteLimit(), 14'720);
        EXPECT_EQ(estimate.byteBudget(), budget) << ratio;
    }
}

TEST_F(FitEstimateTest, CalibrationComparesTheMeterWithTheTimeline)
{
    struct Case {
        int64_t bytesPerDay;
        int64_t messageCount;
        std::optional<double> ratio;
    };
    // Three days in scope: the timeline's bytes are three times the daySeconds's.
    const Case cases[] = {
        {2'000, 5, 0.5}, {1'000, 5, 1.0}, {100, 5, 2.5}, {10'000, 5, 0.5}, {1'000, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto timeline = daily(3, c.bytesPerDay);
        FitInputs inputs = chatGptFree();
        inputs.meter = TokenMeter{1'000, 16'000, "ChatGPT Free", c.messageCount, 1'050'000};
        EXPECT_EQ(FitEstimate::calibrate(inputs, timeline), c.ratio) << c.bytesPerDay;
    }
    FitInputs inputs = chatGptFree();
    EXPECT_EQ(FitEstimate::calibrate(inputs, daily(3, 1'000)), std::nullopt);  // no meter
    inputs.meter = TokenMeter{1'000, 16'000, "ChatGPT Free", 5, 1'050'000};
    inputs.activeBounds = DateRange{Date{0}, Date{1}};  // a scope with no bytes
    EXPECT_EQ(FitEstimate::calibrate(inputs, daily(3, 1'000)), std::nullopt);
    inputs.activeBounds = DateRange{Date{jan1}, Date{jan1 + daySeconds}};  // only the first daySeconds
    EXPECT_EQ(FitEstimate::calibrate(inputs, daily(3, 3'000)), 1.0);
}

TEST_F(FitEstimateTest, PresetRangesAndFits)
{
    // 400 days of 300 bytes (100 tokens) each, binned by week: 40,000 tokens in all.
    const auto timeline = daily(400, 300);
    FitInputs inputs = chatGptFree();
    const FitEstimate estimate{inputs, timeline, 1};
    EXPECT_EQ(estimate.range(DatePreset::all), std::nullopt);  // no conversation open
    EXPECT_EQ(estimate.fits(DatePreset::all), std::nullopt);

    inputs.conversationSpan = timeline.span;
    const Date newest = timeline.span->upper;
    EXPECT_EQ(estimate.range(DatePreset::all), timeline.domain());
    EXPECT_EQ(estimate.range(DatePreset::custom), std::nullopt);
    EXPECT_EQ(estimate.range(DatePreset::thirtyDays), (DateRange{Date{newest.unixSeconds - 30 * daySeconds}, newest}));
    EXPECT_EQ(estimate.fits(DatePreset::all), false);
    EXPECT_EQ(estimate.fits(DatePreset::year), false);
    EXPECT_EQ(estimate.fits(DatePreset::ninetyDays), true);
    EXPECT_EQ(estimate.fits(DatePreset::custom), std::nullopt);

    // The current preset is answered from the meter, whatever the ratio says.
    inputs.preset = DatePreset::all;
    inputs.meter = TokenMeter{14'720, 16'000, "ChatGPT Free", 400, 1'050'000};
    EXPECT_EQ((FitEstimate{inputs, timeline, 2.5}.fits(DatePreset::all)), true);
    inputs.meter->tokens = 14'721;
    EXPECT_EQ((FitEstimate{inputs, timeline, 0.5}.fits(DatePreset::all)), false);
    // Another preset is the byte estimate at the ratio: 90 days are 9,000 tokens, 22,500 at 2.5.
    EXPECT_EQ((FitEstimate{inputs, timeline, 2.5}.fits(DatePreset::ninetyDays)), false);

    // A conversation shorter than the preset's span: the whole span.
    const auto shortTimeline = daily(10, 300);
    inputs.conversationSpan = shortTimeline.span;
    EXPECT_EQ((FitEstimate{inputs, shortTimeline, 1}.range(DatePreset::thirtyDays)), shortTimeline.span);
}

TEST_F(FitEstimateTest, FitStartAndTrimToFit)
{
    // 100 days of 600 bytes: binned by daySeconds.
    const auto timeline = daily(100, 600);
    ASSERT_EQ(timeline.unit, ConversationTimeline::Unit::day);
    FitInputs inputs = chatGptFree();
    inputs.conversationSpan = timeline.span;
    const Date end = timeline.span->upper;  // noon of the last daySeconds
    const auto cal = calendar();

    // Budget 44,160 bytes: half of the last daySeconds (300), 73 whole days (43,800), and 60 of
    // the 600 bytes of the daySeconds before them.
    const FitEstimate estimate{inputs, timeline, 1};
    const auto start = estimate.fitStart(end);
    ASSERT_TRUE(start);
    EXPECT_NEAR(start->unixSeconds, end.unixSeconds - 73.6 * daySeconds, 0.01);
    // Trim to Fit ends the scope at the end of the last period (no bounds: the whole
    // domain), 360 bytes into the daySeconds before the 73 whole ones; it begins at the next
    // midnight and ends at the newest message.
    EXPECT_EQ(estimate.trimmedRange(*cal), (DateRange{Date{jan1 + 27 * daySeconds}, end}));

    // A budget used up exactly at a midnight starts there: 10,000 × 0.92 × 3 = 27,600
    // bytes, 46 whole days back from the end of the scope.
    inputs.plan = PlanTier{"Small", 10'000};
    inputs.activeBounds = DateRange{Date{jan1}, Date{jan1 + 90 * daySeconds}};
    EXPECT_EQ(estimate.trimmedRange(*cal), (DateRange{Date{jan1 + 44 * daySeconds}, Date{jan1 + 90 * daySeconds}}));

    // A rounded start that is not before the scope's end: nothing to trim.
    inputs.activeBounds = DateRange{Date{jan1}, end};
    EXPECT_EQ((FitEstimate{inputs, timeline, 1000}.trimmedRange(*cal)), std::nullopt);

    // Everything fits: nothing to trim; and never a fit start before the first period.
    const auto small = daily(10, 300);
    inputs.plan = chatGptFree().plan;
    inputs.activeBounds.reset();
    inputs.conversationSpan = small.span;
    EXPECT_EQ((FitEstimate{inputs, small, 1}.trimmedRange(*cal)), std::nullopt);
    EXPECT_EQ((FitEstimate{inputs, small, 1}.fitStart(small.span->upper)), std::nullopt);
    const FitEstimate tiny{inputs, small, 100};
    ASSERT_TRUE(tiny.fitStart(small.span->upper));
    EXPECT_GE(*tiny.fitStart(small.span->upper), small.domain().lower);
}

TEST_F(FitEstimateTest, TrimToFitIsOfferedOnlyForAMeasuredPayloadOverTheMargin)
{
    // 100 days of 600 bytes: far over the paste limit at the ratio 1, so a trimmed range exists.
    const auto timeline = daily(100, 600);
    const auto small = daily(10, 300);
    FitInputs inputs = chatGptFree();
    inputs.conversationSpan = timeline.span;
    const int64_t limit = pasteLimit(inputs.plan.window);
    struct Case {
        std::optional<int64_t> tokens;
        bool smallTimeline;
        bool canTrim;
    };
    const Case cases[] = {
        {std::nullopt, false, false},  // nothing measured yet
        {limit, false, false},         // fits: exactly at 92 % of the window
        {limit + 1, false, true},
        {limit * 3, true, false},      // over, yet the estimate finds no shorter range
    };
    const auto cal = calendar();
    for (const Case& c : cases) {
        inputs.meter = c.tokens ? std::optional(inputs.measure(*c.tokens, 100)) : std::nullopt;
        const ConversationTimeline& used = c.smallTimeline ? small : timeline;
        inputs.conversationSpan = used.span;
        EXPECT_EQ((FitEstimate{inputs, used, 1}.canTrim(*cal)), c.canTrim) << c.tokens.value_or(-1);
    }
}

}  // namespace
