// The saved prompts' bank with 100 prompts of 4,000 characters, one of them changed by a
// letter at a time as typing in the Prompts editor does, each change saved with fsync:
//   - the time the typing thread spends in one change, the bank writing in line
//     (argument 0) or on its writer thread (argument 1). Target: under 50 ms, the longest
//     the GUI thread may be kept busy;
//   - with the writer thread, the wait until every change is on disk (flush_ms).
// The file is written in the current folder, on the disk the user's data would be on.

#include "ostrelkit/prompts/PromptBank.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

using namespace ostrel;
using Clock = std::chrono::steady_clock;

void BM_TypingIntoOneOfAHundredSavedPrompts(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::absolute("bench-prompt-bank");
    std::filesystem::remove_all(folder);
    std::vector<SavedPrompt> prompts;
    for (int i = 0; i < 100; ++i)
        prompts.push_back(SavedPrompt::make("Prompt " + std::to_string(i), std::string(3999, 'a'),
                                            PromptKind::holistic, Date{1700000000}));
    {
        PromptBank bank(PromptStore::inFolder(folder), WallClock::system(),
                        state.range(0) == 0 ? PromptBank::Writing::inLine : PromptBank::Writing::onWriterThread);
        bank.commit(prompts);
        bank.flush();
        double worst = 0;
        bool longer = false;
        for (auto _ : state) {
            longer = !longer;
            prompts.front().text = std::string(3999, 'a') + (longer ? "b" : "");
            const auto started = Clock::now();
            bank.commit(prompts);
            worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        }
        state.counters["worst_ms"] = worst;
        const auto flushing = Clock::now();
        bank.flush();
        state.counters["flush_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - flushing).count();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TypingIntoOneOfAHundredSavedPrompts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
