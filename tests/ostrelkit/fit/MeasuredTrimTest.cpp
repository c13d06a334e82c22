/*
 * Checks that trimming a conversation to its latest days gives a range whose measured size fits
 * the paste limit. FitEstimate first proposes a range from the timeline; MeasuredTrim::range then
 * tests ranges through a callback that returns their real token count, and keeps the proposal or
 * settles on another start. One test feeds it made-up counts, the other renders the conversations
 * of a generated database. Both work in whole days of the calendar's zone, so the zone has to be
 * set before calendar() is called.
 */
#include "ostrelkit/fit/MeasuredTrim.h"

#include "ostrelkit/base/CalendarPeriod.h"
#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/fit/TargetCatalog.h"
#include "ostrelkit/fit/TokenMeter.h"
#include "ostrelkit/transcript/Export.h"
#include "support/FitTestSupport.h"
#include "support/TempDir.h"
#include "tools/sampledb/Generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

using namespace ostrel;
using ostrel::test::message;

namespace {

constexpr double trimDaySeconds = 86'400;
constexpr double trimJan1 = 1'704'067'200;  // 2024-01-01 00:00 UTC

// Sorted oldest first, because the binary search in the second test relies on that order, whatever
// order the records come in.
std::vector<Date> datesOf(std::span<const MessageRecord> records)
{
    std::vector<Date> dates;
    for (const MessageRecord& record : records)
        dates.push_back(record.date);
    std::sort(dates.begin(), dates.end());
    return dates;
}

class MeasuredTrimTest : public ostrel::test::LocaleAndZone {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that the zone chosen here is the one in force when a test
        // starts. UTC makes trimJan1 the start of a local day.
        LocaleAndZone::SetUp();
        use("UTC");
    }
};

TEST_F(MeasuredTrimTest, KeepsAFittingEstimateAndGivesNothingWhenTheLastDayIsTooLongOrTheWorkStops)
{
    std::vector<MessageRecord> records;
    // One message a day at 01:00, each of 1,000 ASCII bytes. At three bytes a token the bodies
    // alone come to about 10,000 tokens, while a window of 4,000 allows 3,680, so the estimate has
    // a reason to offer a trim.
    for (int dayIndex = 0; dayIndex < 30; ++dayIndex)
        records.push_back(message(trimJan1 + dayIndex * trimDaySeconds + 3600, "", std::string(1'000, 'x')));
    const auto zoneCalendar = this->calendar();
    const ConversationTimeline timeline(records, *zoneCalendar);
    FitInputs inputs;
    inputs.target = TargetCatalog::builtin()[0];
    inputs.plan = PlanTier{"Small", 4'000};
    inputs.conversationSpan = timeline.span;
    // The last member is the calibration factor; 1 leaves the estimate uncorrected.
    const FitEstimate estimate{inputs, timeline, 1};
    const std::optional<DateRange> estimated = estimate.trimmedRange(*zoneCalendar);
    ASSERT_TRUE(estimated);

    struct Case {
        const char* what;
        // An empty result means that the work was stopped, which is different from a range that is
        // too long.
        std::function<std::optional<int64_t>(const DateRange&)> measure;
        std::optional<DateRange> expected;
    };
    // The counts ignore the range on purpose. 10 fits at once, so the estimate's own range must
    // come back unchanged; 1,000,000 is over the limit for even a single day, so there is no range
    // to give.
    const Case cases[] = {
        {"a fitting estimate", [](const DateRange&) { return std::optional<int64_t>(10); }, estimated},
        {"nothing fits", [](const DateRange&) { return std::optional<int64_t>(1'000'000); }, std::nullopt},
        {"stopped", [](const DateRange&) { return std::optional<int64_t>(); }, std::nullopt},
    };
    for (const Case& each : cases)
        EXPECT_EQ(MeasuredTrim::range(estimate, datesOf(records), *zoneCalendar, each.measure), each.expected) << each.what;
}

// Every conversation of a generated home against the small plans: whenever the estimate offers
// a trim, one trim gives a range whose rendered payload fits, and it starts at the latest
// day the payload allows.
TEST_F(MeasuredTrimTest, OneTrimAlwaysFitsEveryConversationOfAGeneratedHome)
{
    // Replaces the fixture's UTC with a zone whose days start at 04:00 or 05:00 UTC and are not
    // all 24 hours long.
    use("America/New_York");
    const test::TempDir folder;
    sample::GeneratorOptions options;
    // The minimum counts checked at the end depend on this data, so another seed or message number
    // may not reach them.
    options.seed = 7;
    options.messages = 5'000;
    sample::generate(folder / "chat.db", options, folder / "contacts.vcf");
    ConversationLoader::Source source;
    source.database = folder / "chat.db";
    source.contactsFile = folder / "contacts.vcf";
    const ConversationLoader::Result loaded = ConversationLoader::load(GroupStitch::fuzzy, source);
    const auto zoneCalendar = this->calendar();
    const std::string prompt = "Summarize what we talked about, month by month.";
    // The paste limits are 14,720 and 2,760 tokens. The second is small enough to make shorter
    // conversations need a trim as well.
    const std::vector<PlanTier> plans = {PlanTier{"Free", 16'000}, PlanTier{"Tiny", 3'000}};

    // These two counters keep the test from passing without having tested anything, since the loop
    // skips each conversation that needs no trim.
    int trims = 0;
    int estimatesOver = 0;
    for (const Conversation& conversation : loaded.conversations) {
        const ConversationReader::Read read =
            ConversationReader{*loaded.db, loaded.resolvedLabels}.read(conversation, conversation.isGroup);
        if (read.records.empty())
            continue;
        const RedactionSet none;
        // Renders the payload for a range, or for the whole conversation when there is none, and
        // returns its tokens and message count. The same function serves as the callback and as
        // the final check, so both judge by the same size.
        const auto tokensOver = [&](const std::optional<DateRange>& range) {
            Export::Scope scope;
            if (range)
                scope.dateRange = Export::DateRange{range->lower, range->upper};
            scope.showSystemEvents = true;
            const Export::Rendered rendered = Export::render({
                .records = read.records,
                .number = conversation.primaryIdentifier,
                .formats = {Export::Format::txt},
                .scope = scope,
                .redactions = &none,
                .detect = false,
                .group = Export::groupRenderInfo(conversation),
                .systemEvents = read.events,
                .skipped = read.skipped,
                .noteToSelf = conversation.isNoteToSelf,
            });
            const std::string text = rendered.txt.value_or(std::string());
            // The prompt and the two line feeds before it count only when there is text. With 100
            // bytes of text and this prompt of 47, 149 bytes make 50 tokens; an empty rendering
            // makes 0.
            return std::pair{tokenEstimate(static_cast<int64_t>(text.size() + (text.empty() ? 0 : 2 + prompt.size()))),
                             rendered.messageCount};
        };
        for (const PlanTier& plan : plans) {
            SCOPED_TRACE(conversation.displayName + " on " + plan.plan);
            FitInputs inputs;
            inputs.target = TargetCatalog::builtin()[0];
            inputs.plan = plan;
            inputs.timeline = ConversationTimeline(read.records, *zoneCalendar);
            inputs.conversationSpan = inputs.timeline->span;
            const auto [tokens, count] = tokensOver(std::nullopt);
            inputs.meter = inputs.measure(tokens, count);
            // Calibration takes the inputs with the meter already filled in from the full
            // rendering. When it gives nothing, the factor 1 is used.
            const FitEstimate estimate{inputs, *inputs.timeline,
                                       FitEstimate::calibrate(inputs, *inputs.timeline).value_or(1)};
            const std::optional<DateRange> estimated = estimate.trimmedRange(*zoneCalendar);
            if (!estimated || inputs.meter->fitsPaste())
                continue;
            // Counts the cases where the proposal itself is too long, the ones in which measuring
            // has to move the start.
            if (tokensOver(estimated).first > estimate.pasteLimit())
                ++estimatesOver;
            const auto measure = [&](const DateRange& range) { return std::optional(tokensOver(range).first); };
            const std::optional<DateRange> trimmed =
                MeasuredTrim::range(estimate, datesOf(read.records), *zoneCalendar, measure);
            ASSERT_TRUE(trimmed) << "the estimate offered a trim, and a day's messages fit";
            ++trims;
            EXPECT_LE(tokensOver(trimmed).first, estimate.pasteLimit());
            // The day before the chosen start, when it holds messages, was too long (unless the
            // estimate's own start was kept).
            if (trimmed->lower != estimated->lower) {
                const std::vector<Date> dates = datesOf(read.records);
                // Finds the first message at or after the chosen start, so the one before it is
                // the latest message left out. The assertion that follows is needed because
                // std::prev on the first element is undefined.
                const auto before = std::lower_bound(dates.begin(), dates.end(), trimmed->lower);
                ASSERT_NE(before, dates.begin());
                const auto days = periodCalendar(*zoneCalendar);
                const std::optional<Date> dayBefore = periodStart(*days, CalendarUnit::day, *std::prev(before));
                ASSERT_TRUE(dayBefore);
                // Widens the range to the start of that message's day, passing over empty days. If
                // the trim starts on May 10 and the last earlier message is from May 7, the range
                // from May 7 must be too long.
                const DateRange wider{*dayBefore, trimmed->upper};
                EXPECT_GT(tokensOver(wider).first, estimate.pasteLimit()) << "a day earlier still fitted";
            }
        }
    }
    EXPECT_GE(trims, 10) << "the home should hold conversations too long for the plans";
    EXPECT_GE(estimatesOver, 1) << "the home should hold a conversation whose estimated trim is too long";
}

}  // namespace
