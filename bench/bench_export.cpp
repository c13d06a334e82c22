// The whole export pipeline over the largest conversation of a 1,000,000-message sample:
// the records (about 137,000) read once through the conversation reader and kept in
// memory, then rendered with detection of every flag category, every automatic removal,
// the identity scrub, and both writers (text and JSON Lines), on two threads.
//
// - full: a render from nothing cached. Target: under 4 s.
// - afterOneRedaction: the render that follows one added manual redaction, with the removal
//   ranges and the flagged items of the previous render in the cache. Target: under 400 ms.
//
// The sample (seed 1) and its contacts are generated once and kept as bench-sample-1m.db
// and bench-sample-1m.vcf in the working folder.

#include "BenchSupport.h"

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/ExportCache.h"
#include "tools/sampledb/Generator.h"

#include <benchmark/benchmark.h>
#include <unicode/timezone.h>

#include <filesystem>
#include <iostream>

using namespace ostrel;

namespace {

using Loaded = bench::LoadedConversation;

const Loaded& loaded()
{
    static const Loaded made = bench::largestConversation(bench::millionMessageSample("bench-sample-1m"));
    return made;
}

Export::RecordRender request(const RedactionSet& redactions, ExportCache* cache)
{
    const Loaded& l = loaded();
    return test::loadedRender(l, test::everyCheckScope(l), redactions, cache);
}

void full(benchmark::State& state)
{
    const RedactionSet none;
    size_t detected = 0;
    size_t marks = 0;
    for (auto _ : state) {
        const Export::Rendered rendered = Export::render(request(none, nullptr));
        detected = rendered.detected.size();
        marks = rendered.result->redactedMarks().size();
        benchmark::DoNotOptimize(rendered.txt->data());
    }
    state.counters["records"] = static_cast<double>(loaded().read.records.size());
    state.counters["detected"] = static_cast<double>(detected);
    state.counters["redacted"] = static_cast<double>(marks);
}
BENCHMARK(full)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void afterOneRedaction(benchmark::State& state)
{
    ExportCache cache;
    RedactionSet redactions;
    Export::render(request(redactions, &cache));  // the render before the click
    const auto& records = loaded().read.records;
    size_t next = 7;
    for (auto _ : state) {
        state.PauseTiming();
        while (!records[next % records.size()].guid)
            ++next;
        redactions.add({*records[next % records.size()].guid, std::nullopt});
        next += 997;
        state.ResumeTiming();
        const Export::Rendered rendered = Export::render(request(redactions, &cache));
        benchmark::DoNotOptimize(rendered.txt->data());
    }
}
BENCHMARK(afterOneRedaction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/New_York"));
    loaded();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
