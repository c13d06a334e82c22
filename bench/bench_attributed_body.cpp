// Throughput of the attributed-body readers over the generator's mix of typical bodies,
// counted in blob bytes.

#include "ostrelkit/archives/AttributedBody.h"
#include "tools/sampledb/SampleBlobs.h"

#include <benchmark/benchmark.h>

namespace {

// Three benchmarks put the same generated bodies through plain-text extraction, a full parse, and
// a parse that also reads the objects, so their byte rates can be set side by side. The bodies are
// made on the first call of mix() and shared from then on.
const std::vector<ostrel::sample::SampleBlob>& mix()
{
    static const auto bodies = ostrel::sample::typicalBodies(2000);
    return bodies;
}

int64_t totalBytes()
{
    int64_t total = 0;
    for (const auto& body : mix())
        total += static_cast<int64_t>(body.bytes.size());
    return total;
}

void plainText(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& body : mix())
            benchmark::DoNotOptimize(ostrel::AttributedBody::plainText(body.bytes));
    // The rate needs the bytes of the whole run, so one pass's total is multiplied by the passes:
    // 10 passes over 3 MB count as 30 MB.
    state.SetBytesProcessed(state.iterations() * totalBytes());
}

void parse(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& body : mix())
            benchmark::DoNotOptimize(ostrel::AttributedBody::parse(body.bytes));
    state.SetBytesProcessed(state.iterations() * totalBytes());
}

void parseWithObjects(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& body : mix())
            if (const auto parsed = ostrel::AttributedBody::parse(body.bytes))
                benchmark::DoNotOptimize(parsed->objects());
    state.SetBytesProcessed(state.iterations() * totalBytes());
}

}  // namespace

BENCHMARK(plainText);
BENCHMARK(parse);
BENCHMARK(parseWithObjects);
BENCHMARK_MAIN();
