// The conversation timeline of a long one-to-one history, records already in memory:
// 100,000 messages over about five years in New York (weekly gaps, bursts, daylight-saving
// changes), one in eight with a reaction. Target: under 50 ms.

#include "ostrelkit/fit/ConversationTimeline.h"
#include "ostrelkit/fit/FitEstimate.h"
#include "ostrelkit/fit/TargetCatalog.h"

#include <benchmark/benchmark.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ostrel;

// Generates a repeatable message history and times two uses of it: building a ConversationTimeline
// from the records, and answering fit questions from a timeline that already exists. Both
// benchmarks share one set of records, created on first use before their timed loops, and each
// makes its own New York calendar, which the timeline and the trimming take as an argument.
std::vector<MessageRecord> sampleRecords(size_t count)
{
    static const char* const words[] = {"ok", "sure", "see", "you", "at", "the", "station", "tomorrow", "café",
                                        "dinner", "later", "I'll", "call", "when", "I'm", "back", "😂", "love"};
    // The standard fixes this generator's output for a given seed, and plain remainders are used
    // instead of library distributions, whose results may differ between implementations. Adding,
    // removing or moving a draw changes every record after it.
    std::mt19937 random(11);
    std::vector<MessageRecord> records;
    records.reserve(count);
    double date = 1'550'000'000;
    // Each step is at least 30 seconds, so the dates strictly ascend. The two rarer gaps are drawn
    // independently and can fall on the same message, which then comes over eight days after the
    // one before.
    for (size_t i = 0; i < count; ++i) {
        // Mostly minutes apart, now and then a quiet day or a quiet week.
        date += 30 + random() % 1800;
        if (random() % 25 == 0)
            date += 86'400;
        if (random() % 400 == 0)
            date += 7 * 86'400;
        std::string text;
        for (size_t w = 0, n = 1 + random() % 14; w < n; ++w) {
            if (w > 0)
                text += ' ';
            text += words[random() % std::size(words)];
        }
        std::vector<Reaction> reactions;
        // Chosen by position and not by a draw, so 100,000 records carry exactly 12,500 reactions.
        if (i % 8 == 0)
            reactions.push_back({"Them", "❤️"});
        // One draw sets both the speaker and isTarget, which keeps them in agreement.
        const bool fromThem = random() % 2 == 0;
        records.push_back({.guid = "guid-" + std::to_string(i),
                           .date = Date{date},
                           .speaker = fromThem ? "Them" : "Me",
                           .isTarget = fromThem,
                           .service = "iMessage",
                           .text = std::move(text),
                           .reactions = std::move(reactions)});
    }
    return records;
}

const std::vector<MessageRecord>& records()
{
    static const std::vector<MessageRecord> made = sampleRecords(100'000);
    return made;
}

std::unique_ptr<icu::Calendar> newYorkCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the time zone passed to it, so only the calendar needs a
    // smart pointer.
    return std::unique_ptr<icu::Calendar>(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("America/New_York"), icu::Locale("en_US"), status));
}

void BM_Timeline(benchmark::State& state)
{
    const auto calendar = newYorkCalendar();
    const auto& all = records();
    for (auto _ : state) {
        ConversationTimeline timeline(all, *calendar);
        benchmark::DoNotOptimize(timeline.bins.data());
    }
    // The timelines built in the loop are gone by now, so one more is built, untimed, for the
    // counters.
    const ConversationTimeline timeline(all, *calendar);
    state.counters["bins"] = static_cast<double>(timeline.bins.size());
    state.counters["years"] = (timeline.span->upper.unixSeconds - timeline.span->lower.unixSeconds) / (365 * 86'400.0);
}
BENCHMARK(BM_Timeline)->Unit(benchmark::kMillisecond);

// What a range control asks while the user drags: the fit of every preset and Trim to Fit.
void BM_FitQuestions(benchmark::State& state)
{
    const auto calendar = newYorkCalendar();
    const ConversationTimeline timeline(records(), *calendar);
    FitInputs inputs;
    inputs.target = TargetCatalog::builtin()[0];
    inputs.plan = inputs.target.conservativeTier();
    inputs.conversationSpan = timeline.span;
    for (auto _ : state) {
        // Made anew in each iteration, so the time covers preparing the estimate as well as its
        // answers, while the timeline is reused.
        const FitEstimate estimate{inputs, timeline, 1.1};
        for (const DatePreset preset : allDatePresets)
            benchmark::DoNotOptimize(estimate.fits(preset));
        benchmark::DoNotOptimize(estimate.trimmedRange(*calendar));
    }
}
BENCHMARK(BM_FitQuestions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
