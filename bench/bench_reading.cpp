// The transcript's two views of the largest conversation (bench/ReadingPayload.h). Targets:
// colouring under 250 ms on one core; the reading page under 500 ms on 8 threads and under
// 1.2 s on 2.

#include "app/readingcore/ColoredTranscript.h"
#include "app/readingcore/ReadingDocument.h"
#include "bench/ReadingPayload.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;

const bench::ReadingPayload& payload()
{
    return bench::largestConversation();
}

void BM_Colorize(benchmark::State& state)
{
    const bench::ReadingPayload& p = payload();
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptColorizer::colorize(p.text, p.redacted, p.flagged));
    state.counters["units"] = static_cast<double>(p.text.size());
}
BENCHMARK(BM_Colorize)->Unit(benchmark::kMillisecond);

void BM_ReadingPage(benchmark::State& state)
{
    const bench::ReadingPayload& p = payload();
    const auto colored = std::make_shared<const ColoredTranscript>(
        TranscriptColorizer::colorize(p.text, p.redacted, p.flagged), nullptr, std::nullopt);
    std::shared_ptr<const ReadingDocument> doc;
    for (auto _ : state) {
        doc = ReadingBuilder::build(colored, static_cast<int64_t>(p.text.size()), u"Ann Lee", u"", u"Ann", {},
                                    static_cast<unsigned>(state.range(0)));
        benchmark::DoNotOptimize(doc.get());
    }
    // The page's own text and lists (beside the payload it shares), against the payload's size.
    const StyledText& page = doc->attributed();
    const auto runBytes = [](const auto& runs) {
        return static_cast<double>(runs.size() * sizeof(runs.all().front()));
    };
    const double bytes = static_cast<double>(page.text.size() * sizeof(char16_t)) + runBytes(page.roles) +
                         runBytes(page.chips) + runBytes(page.links) + runBytes(page.tooltips) +
                         runBytes(page.wideKern) + static_cast<double>(doc->segments().lengths.size() * 3 * sizeof(int64_t));
    state.counters["pageToText"] = bytes / static_cast<double>(p.text.size() * sizeof(char16_t));
}
// CPU time here is the whole process's, every thread of the build counted.
BENCHMARK(BM_ReadingPage)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
