/*
 * Checks the figures and texts derived from a TimelineScene and a TimelineState: shown range,
 * title, message count, verdict, trim offer, readout and spoken summary. A brush in the state
 * comes first; without one, the model's own statistics and meter are used once it has settled, and
 * until then the figures are estimated from the bins. The functions take the scene and state as
 * they are, so each test edits fields and asks again, and an edit stays in force for the checks
 * after it. Ranges exclude their end, so titles step back one second to name the last day.
 */
#include "app/timeline/TimelineFigures.h"

#include "app/timeline/TimelineText.h"
#include "app/timeline/TimelineFixture.h"

#include "ostrelkit/fit/TokenMeter.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using namespace TimelineFigures;

// The ten daily bins hold 55 messages in total, and at(n) is the start of bin n, so at(0) is March
// 1 and at(9) is March 10. GoogleTest builds a new fixture for each test, so edits don't leak
// between tests.
class TimelineFiguresTest : public TimelineTest {
protected:
    // Ten days from March 1 with 1 to 10 messages.
    TimelineScene scene = sceneOf(timelineOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    TimelineState state;
};

TEST_F(TimelineFiguresTest, ShownRangeFollowsBrushThenBoundsThenDomain)
{
    const DateRange domain{at(0), at(10)};
    struct Case {
        const char* what;
        std::optional<DateRange> brush;
        std::optional<DateRange> bounds;
        DateRange shown;
    };
    // Bounds are cut to the domain, so days -3 to 4 show as 0 to 4. Bounds that miss the domain
    // leave nothing after the cut, and the whole domain is shown instead.
    const Case cases[] = {
        {"nothing: the domain", std::nullopt, std::nullopt, domain},
        {"bounds inside", std::nullopt, DateRange{at(2), at(5)}, DateRange{at(2), at(5)}},
        {"bounds crossing the start are cut", std::nullopt, DateRange{at(-3), at(4)}, DateRange{at(0), at(4)}},
        {"bounds wholly after: the domain", std::nullopt, DateRange{at(11), at(12)}, domain},
        {"the brush wins over bounds", DateRange{at(1), at(3)}, DateRange{at(2), at(5)}, DateRange{at(1), at(3)}},
    };
    for (const Case& c : cases) {
        // Both fields are written on each pass, so no case inherits the brush or bounds of the one
        // before.
        state.brush = c.brush;
        scene.inputs.activeBounds = c.bounds;
        EXPECT_EQ(displayRange(scene, state), c.shown) << c.what;
    }
}

TEST_F(TimelineFiguresTest, TitleNamesTheModelsDatesOnlyOnceSettled)
{
    scene.inputs.stats = FitInputs::ScopeStats{55, at(0.5), at(9.5)};
    EXPECT_EQ(titleRange(scene, state), (DateRange{at(0.5), at(9.5)}));
    EXPECT_EQ(datesTitle(scene, state), "Mar 1 to Mar 10, 2024");

    // The statistics from above are still set but are passed over during a render, since they may
    // describe the previous scope.
    scene.renderInFlight = true;
    EXPECT_EQ(titleRange(scene, state), (DateRange{at(0), Date{at(10).unixSeconds - 1}}))
        << "in flight: the domain up to the last bin's last second";

    scene.renderInFlight = false;
    // at(4) is midnight on March 5, and one second earlier is still March 4. The brush also wins
    // over the settled statistics.
    state.brush = DateRange{at(1), at(4)};
    EXPECT_EQ(datesTitle(scene, state), "Mar 2 to Mar 4, 2024") << "three whole days name the third, not the fourth";

    // Stepping back a second here would put the end before the start, so the end is held at the
    // lower bound.
    state.brush = DateRange{at(3), at(3)};
    EXPECT_EQ(titleRange(scene, state), (DateRange{at(3), at(3)})) << "a zero-length range names its lower bound";
}

TEST_F(TimelineFiguresTest, CountIsTheModelsWhenSettledElseTheEstimate)
{
    EXPECT_EQ(displayMessages(scene, state), 55) << "no statistics: the estimate over the domain";
    // The fourth value is the meter's message count. A meter of 0 messages is a real answer and
    // replaces the estimate of 55; the statistics set next take precedence over it in turn.
    scene.inputs.meter = TokenMeter{100, 8000, "ChatGPT", 0, 0};
    EXPECT_EQ(displayMessages(scene, state), 0) << "a meter of no messages";
    scene.inputs.stats = FitInputs::ScopeStats{42, at(0), at(9)};
    EXPECT_EQ(displayMessages(scene, state), 42);
    state.brush = DateRange{at(1), at(4)};
    EXPECT_EQ(displayMessages(scene, state), 2 + 3 + 4) << "a brush: the bins it covers";
    // A partly covered bin counts by its share of time: at(1.5) to at(2) is half of bin 1, so 2 ×
    // 0.5 = 1.
    state.brush = DateRange{at(1.5), at(2)};
    EXPECT_EQ(displayMessages(scene, state), 1) << "half of bin 1's two messages";
}

TEST_F(TimelineFiguresTest, VerdictAtTheLimitFitsAndOneMoreDoesNot)
{
    // 92 % of 1,000 tokens is 920.
    scene = sceneOf(timelineOf({1, 1}, 1, ConversationTimeline::Unit::day, 0), 1000);
    // Settled and without a brush, the verdict uses the meter's tokens. The limit itself still
    // fits: 920 passes and 921 doesn't.
    for (const auto& [tokens, fits] : std::vector<std::pair<int64_t, bool>>{{920, true}, {921, false}}) {
        scene.inputs.meter = TokenMeter{tokens, 1000, "ChatGPT", 2, 0};
        EXPECT_EQ(displayFits(scene, state), fits) << "meter of " << tokens;
    }
    // Unsettled: the bytes of the shown range / 3 × ratio.
    scene.renderInFlight = true;
    // The meter still holds 921 from the loop above, which would not fit, so the first case passes
    // only if the estimate is used. 2,760 / 3 = 920 fits and 2,763 / 3 = 921 does not.
    for (const auto& [bytes, fits] : std::vector<std::pair<int64_t, bool>>{{2760, true}, {2763, false}}) {
        scene.timeline.bins[0].bytes = bytes;
        EXPECT_EQ(displayFits(scene, state), fits) << bytes << " bytes";
    }
    // Bin 0 still has 2,763 bytes: 921 × 0.5 = 460.5, well under 920.
    scene.ratio = 0.5;
    EXPECT_TRUE(displayFits(scene, state)) << "the ratio scales the estimate";
}

TEST_F(TimelineFiguresTest, TrimIsOfferedOnlyWhenTheEstimateFindsAStart)
{
    // 55 messages × 300 bytes = 16,500 bytes = 5,500 tokens against 920.
    scene = sceneOf(timelineOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 1000);
    // With no meter set, verdict and limit date both come from the estimate, so they agree and the
    // trim is offered.
    EXPECT_FALSE(displayFits(scene, state));
    EXPECT_TRUE(limitDate(scene, state));
    EXPECT_TRUE(offersTrim(scene, state));

    // The meter says too long while the estimate says everything fits: no button.
    scene = sceneOf(timelineOf({1, 1}), 1000);
    // Two messages of 300 bytes are estimated at 200 tokens, under 920, while the meter's 5,000 is
    // over. The estimate finds no start date to trim to, so being too long isn't enough for an
    // offer.
    scene.inputs.meter = TokenMeter{5000, 1000, "ChatGPT", 2, 0};
    EXPECT_FALSE(displayFits(scene, state));
    EXPECT_FALSE(limitDate(scene, state));
    EXPECT_FALSE(offersTrim(scene, state));
}

TEST_F(TimelineFiguresTest, ReadoutNamesTheHoveredBinUntilABrushExists)
{
    // Three bins of seven days start on March 1, 8 and 15. at(2) lies inside the first, and dates
    // outside the domain are held to the nearest end bin.
    scene = sceneOf(timelineOf({1234, 1, 0}, 7, ConversationTimeline::Unit::week));
    state.hoverDate = at(2);
    EXPECT_EQ(readout(scene, state), "Week of Mar 1, 2024 \u00b7 1,234 messages");
    state.hoverDate = at(100);
    EXPECT_EQ(readout(scene, state), "Week of Mar 15, 2024 \u00b7 0 messages") << "after the end: the last bin";
    state.hoverDate = at(-5);
    EXPECT_EQ(readout(scene, state), "Week of Mar 1, 2024 \u00b7 1,234 messages") << "before the start: the first";
    // The brush covers exactly the second bin with its single message. The hover date is still
    // set, which shows that the brush takes over the readout.
    state.brush = DateRange{at(7), at(14)};
    EXPECT_EQ(readout(scene, state), "1 messages") << "a brush: the count form, plural for one";
}

TEST_F(TimelineFiguresTest, BinTitlesByUnit)
{
    // The bin lasts one day for all three checks: the title follows the unit passed in and the
    // bin's start, not its length.
    const TimelineBin bin{Date{1709596800.0}, Date{1709683200.0}, 3, 0};  // Tuesday, March 5, 2024
    EXPECT_EQ(TimelineText::binTitle(bin, ConversationTimeline::Unit::day), "Tuesday, Mar 5");
    EXPECT_EQ(TimelineText::binTitle(bin, ConversationTimeline::Unit::week), "Week of Mar 5, 2024");
    EXPECT_EQ(TimelineText::binTitle(bin, ConversationTimeline::Unit::month), "March 2024");
}

TEST_F(TimelineFiguresTest, SpokenSummaryAndNames)
{
    // The brush covers 2 + 3 + 4 = 9 messages, or 2,700 bytes and about 900 tokens. That is over
    // 92 % of 500, which is 460, and far below 92 % of 100,000. The brush stays in state when the
    // scene is replaced.
    scene = sceneOf(timelineOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 500);
    state.brush = DateRange{at(1), at(4)};
    EXPECT_EQ(accessibilitySummary(scene, state), "Mar 2 to Mar 4, 2024. 9 messages. Too long for ChatGPT.");
    scene = sceneOf(timelineOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 100000);
    EXPECT_EQ(accessibilitySummary(scene, state), "Mar 2 to Mar 4, 2024. 9 messages. Fits ChatGPT.");

    EXPECT_EQ(limitName(scene, false), "AI limit");
    EXPECT_EQ(limitName(scene, true), "ChatGPT limit");
    // A single paste tier is enough to count as a plan choice, and the name then carries the plan
    // in use, here Free, not the tier just added.
    scene.inputs.target.pasteTiers.push_back(PlanTier{"Plus", 32000});
    EXPECT_EQ(limitName(scene, true), "ChatGPT Free limit") << "with a plan choice the plan is named";

    // The flag selects the wording: false offers to open the timeline, true goes on to the exact
    // date fields and has no tooltip.
    EXPECT_EQ(hint(false), "Opens the timeline. Left and Right move the start date.");
    EXPECT_EQ(hint(true), "Opens exact date fields. Left and Right move the start date.");
    EXPECT_EQ(tooltip(false), "The whole conversation. Click or drag to choose dates.");
    EXPECT_EQ(tooltip(true), std::nullopt);
}

// A key on the timeline never sounds like a key that did nothing.
TEST_F(TimelineFiguresTest, AKeyMoveSaysWhatItDid)
{
    const std::string before = "Mar 5 to Mar 9, 2024. 9 messages. Fits ChatGPT.";
    const std::string after = "Mar 4 to Mar 9, 2024. 12 messages. Fits ChatGPT.";
    struct Case {
        const char* what;
        std::string summaryAfter;
        Date startAfter;
        std::string spoken;
    };
    // The old start is at(4), March 5. A changed summary is spoken alone. With the same summary,
    // the start decides: at(2) has moved to March 3 without reaching another message, while at(4)
    // hasn't moved. Both then repeat the summary after the explanation.
    const Case cases[] = {
        {"a new first message: the new summary", after, at(3), after},
        {"past a day without messages", before, at(2), "Start moved to Mar 3, 2024, no messages in between. " + before},
        {"at the edge, nowhere to go", before, at(4), "The start can move no further. " + before},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyMoveSpoken(before, c.summaryAfter, at(4), c.startAfter), c.spoken) << c.what;
}

}  // namespace
}  // namespace ostrel::test
