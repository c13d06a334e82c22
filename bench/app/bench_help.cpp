// The help search as the user types "quick copy" one key at a time: each keystroke runs
// the whole search over the nine articles (target: under 1 ms a keystroke), and the
// library's one-time build from its compiled-in data file and the AI target catalogue.

#include "app/tour/HelpLibrary.h"

#include "ostrelkit/fit/TargetCatalog.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;

void BM_HelpSearchPerKeystroke(benchmark::State& state)
{
    const std::vector<HelpArticle>& articles = HelpLibrary::articles();
    const QString typed = QStringLiteral("quick copy");
    qsizetype length = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HelpLibrary::search(typed.left(length), articles));
        length = length % typed.size() + 1;
    }
}
BENCHMARK(BM_HelpSearchPerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_HelpSearchAccentedMiss(benchmark::State& state)
{
    const std::vector<HelpArticle>& articles = HelpLibrary::articles();
    for (auto _ : state)
        benchmark::DoNotOptimize(HelpLibrary::search(QStringLiteral("r\u00E9open limits"), articles));
}
BENCHMARK(BM_HelpSearchAccentedMiss)->Unit(benchmark::kMicrosecond);

void BM_HelpLibraryBuild(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HelpLibrary::build(TargetCatalog::shared(), {}));
}
BENCHMARK(BM_HelpLibraryBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
