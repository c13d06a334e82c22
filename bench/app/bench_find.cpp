// Find in the transcript of the largest conversation of the 1,000,000-message sample
// (seed 1, kept as bench-sample-1m.db and .vcf, shared with the kit's benchmarks), rendered
// as the page renders it (text, every flag category, system events shown):
//   - a common word ("you"): target under 200 ms;
//   - a query of one space, a match at every space: target under 1 s, and the memory the
//     search adds (its match list) under 100 MB, measured in a child process;
//   - a superseded search: the time from the stop request until the search returns.

#include "app/page/FindScan.h"
#include "bench/BenchSupport.h"

#include "ostrelkit/transcript/Export.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace ostrel;

namespace {

const U16String& transcript()
{
    static const U16String text = [] {
        const bench::LoadedConversation loaded =
            bench::largestConversation(bench::millionMessageSample("bench-sample-1m"));
        const RedactionSet none;
        Export::RecordRender request = test::loadedRender(loaded, test::everyCheckScope(loaded), none, nullptr);
        request.formats = {Export::Format::txt};
        Export::Rendered rendered = Export::render(request);
        U16String made = rendered.result ? rendered.result->text() : U16String();
        std::printf("transcript: %zu UTF-16 units\n", made.size());
        return made;
    }();
    return text;
}

void BM_FindCommonWord(benchmark::State& state)
{
    const U16String& text = transcript();
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<TextRange> matches = FindScan::ranges(u"you", text);
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindCommonWord)->Unit(benchmark::kMillisecond);

void BM_FindOneSpace(benchmark::State& state)
{
    const U16String& text = transcript();
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<TextRange> matches = FindScan::ranges(u" ", text);
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindOneSpace)->Unit(benchmark::kMillisecond);

// A search of every space is stopped 20 ms after it started, as a newer scan stops it.
void BM_FindSupersededStops(benchmark::State& state)
{
    const U16String& text = transcript();
    size_t partial = 0;
    for (auto _ : state) {
        std::stop_source stop;
        std::thread search([&] { partial = FindScan::ranges(u" ", text, stop.get_token()).size(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto asked = std::chrono::steady_clock::now();
        stop.request_stop();
        search.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
    }
    state.counters["matchesBeforeStop"] = static_cast<double>(partial);
}
BENCHMARK(BM_FindSupersededStops)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

long peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}

// The memory one search of every space adds at its peak, in a child with the text loaded.
void oneSpaceMemory()
{
    transcript();
    bench::inChild([] {
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
        const long before = peakKilobytes();
        const std::vector<TextRange> matches = FindScan::ranges(u" ", transcript());
        const long after = peakKilobytes();
        std::printf("one-space search: %zu matches, peak added %.1f MB (target < 100 MB)\n", matches.size(),
                    static_cast<double>(after - before) / 1024.0);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    oneSpaceMemory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
