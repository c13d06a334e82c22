// Time to write a heavy user's sample database: one million messages.

#include "tests/support/TempDir.h"
#include "tools/sampledb/Generator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// Times sample::generate() as it writes a chat database and its contacts file, at the message
// count passed as the benchmark argument. The clock is paused while the finished database is
// measured and deleted, so neither adds to the result, and the last run's summary supplies the
// counters.
void SampleDbMillionMessages(benchmark::State& state)
{
    const ostrel::test::TempDir folder;
    int run = 0;
    ostrel::sample::GeneratorSummary summary;
    for (auto _ : state) {
        // The increment happens here, so the contacts name below sees the new value: chat-0.db is
        // paired with contacts-1.vcf.
        const auto db = folder / ("chat-" + std::to_string(run++) + ".db");
        ostrel::sample::GeneratorOptions options;
        options.seed = 7;
        options.people = 120;
        options.groups = 16;
        options.messages = static_cast<int>(state.range(0));
        summary = ostrel::sample::generate(db, options, folder / ("contacts-" + std::to_string(run) + ".vcf"));
        state.PauseTiming();
        state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(db)) / (1 << 20);
        std::filesystem::remove(db);
        state.ResumeTiming();
    }
    state.counters["messages"] = static_cast<double>(summary.messages);
    state.counters["largest_chat"] = static_cast<double>(summary.largestChatMessages);
}

}  // namespace

BENCHMARK(SampleDbMillionMessages)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
