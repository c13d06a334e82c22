// The document writers over the largest conversation of a 1,000,000-message sample: the
// records (about 164,000) read once, prepared as the export prepares them (no redactions,
// no removals) and kept in memory; then, one core each:
//
// - csv, xlsx, docx: the rows or the document built from the records plus the file's
//   bytes. Target: each under 2 s.
// - memory: each format again in a child process whose peak is reset once the records are
//   in place; the peak it adds over the records against the file's size. Target: under 4×.
//
// The sample (seed 1) and its contacts are generated once and kept as bench-sample-1m.db
// and bench-sample-1m.vcf in the working folder, shared with bench_export.

#include "BenchSupport.h"

#include "ostrelkit/documents/CSVRenderer.h"
#include "ostrelkit/documents/DOCXRenderer.h"
#include "ostrelkit/documents/DocumentExport.h"
#include "ostrelkit/documents/TabularExport.h"
#include "ostrelkit/documents/XLSXRenderer.h"
#include "ostrelkit/transcript/Export.h"

#include <benchmark/benchmark.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

using namespace ostrel;

namespace {

const std::vector<MessageRecord>& prepared()
{
    static const std::vector<MessageRecord> made = [] {
        const bench::LoadedConversation loaded =
            bench::largestConversation(bench::millionMessageSample("bench-sample-1m"));
        Export::Scope scope;
        scope.showSystemEvents = true;
        scope.knownNames = Export::knownNames(loaded.conversation, loaded.labels, {});
        return Export::preparedRedactedRecords(loaded.read.records, scope, RedactionSet(),
                                               Export::groupRenderInfo(loaded.conversation));
    }();
    return made;
}

const icu::TimeZone& zone()
{
    static const std::unique_ptr<icu::TimeZone> made(icu::TimeZone::createDefault());
    return *made;
}

std::string csv() { return CSVRenderer::render(TabularExport::rows(prepared(), RedactionSet(), zone()), true).bytes(); }
std::string xlsx() { return XLSXRenderer::render(TabularExport::rows(prepared(), RedactionSet(), zone())).bytes(); }
std::string docx()
{
    return DOCXRenderer::render(DocumentExport::build(prepared(), RedactionSet(), "Largest", zone())).bytes();
}

template <std::string (*write)()>
void file(benchmark::State& state)
{
    size_t size = 0;
    for (auto _ : state) {
        const std::string bytes = write();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["records"] = static_cast<double>(prepared().size());
    state.counters["MiB"] = static_cast<double>(size) / (1024.0 * 1024.0);
}
BENCHMARK(file<csv>)->Name("csv")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(file<xlsx>)->Name("xlsx")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(file<docx>)->Name("docx")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field))
            return std::stol(line.substr(std::string_view(field).size()));
    return -1;
}

void memory(const char* name, std::string (*write)())
{
    bench::inChild([&] {
        // Writing 5 resets the peak to the present size, which holds the records.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKiB("VmHWM:");
        const size_t size = write().size();
        const long added = statusKiB("VmHWM:") - before;
        std::printf("%s: file %.1f MiB, peak over the records %.1f MiB (%.2f\u00D7 the file)\n", name,
                    static_cast<double>(size) / (1024.0 * 1024.0), static_cast<double>(added) / 1024.0,
                    static_cast<double>(added) * 1024.0 / static_cast<double>(size));
    });
}

}  // namespace

int main(int argc, char** argv)
{
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/New_York"));
    prepared();
    memory("csv", csv);
    memory("xlsx", xlsx);
    memory("docx", docx);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
