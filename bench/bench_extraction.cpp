// Extracting the largest conversation of a 1,000,000-message sample database, against the
// sqlite3 command-line tool running the same message statement over the same chat to
// /dev/null: the floor that any reader of these rows has. Both sides open the file on
// every iteration.
//
// Before the benchmarks run, one extraction runs in a child process of its own, which
// then reports its peak resident memory (VmHWM). The tool's processor time is reported
// as child_cpu_ms, to compare with the extraction's CPU column.
//
// The database is generated once (seed 1) and kept as bench-extraction-1m.db in the
// working folder.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "bench/BenchSupport.h"
#include "tools/sampledb/Generator.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

using namespace ostrel;
using bench::inChild;
using bench::peakMemory;

namespace {

const std::filesystem::path databasePath = std::filesystem::absolute("bench-extraction-1m.db");

struct LargestChat {
    int64_t chatID = 0;
    int64_t rows = 0;
};

LargestChat largestChat()
{
    static const LargestChat largest = [] {
        ChatDatabase db(databasePath);
        return db.read([](SqliteConnection& c) {
            const auto row = c.fetchOne(
                "SELECT chat_id, COUNT(*) n FROM chat_message_join GROUP BY chat_id ORDER BY n DESC LIMIT 1");
            return LargestChat{row->integer("chat_id"), row->integer("n")};
        });
    }();
    return largest;
}

double childCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

Extraction extractLargest()
{
    ChatDatabase db(databasePath);
    return db.read([](SqliteConnection& c) { return Extractor{}.extract(c, {largestChat().chatID}); });
}

void BM_Extraction(benchmark::State& state)
{
    size_t records = 0;
    for (auto _ : state) {
        const Extraction extraction = extractLargest();
        records = extraction.records.size();
        benchmark::DoNotOptimize(extraction);
    }
    state.counters["rows"] = static_cast<double>(largestChat().rows);
    state.counters["records"] = static_cast<double>(records);
}

void BM_ExtractionSqlite3Cli(benchmark::State& state)
{
    ChatDatabase db(databasePath);
    std::string sql = MessageRow::query(db.schemaSnapshot(), 1);
    sql.replace(sql.find("IN (?)"), 6, "IN (" + std::to_string(largestChat().chatID) + ")");
    const auto sqlFile = std::filesystem::temp_directory_path() / "ostrel-bench-extraction.sql";
    std::ofstream(sqlFile) << sql << ";\n";
    const std::string command =
        "sqlite3 -readonly '" + databasePath.string() + "' < '" + sqlFile.string() + "' > /dev/null";
    // The tool runs in a child process: its processor time (user and system) is read from
    // the children's usage, so that it compares with the CPU column of BM_Extraction on a
    // loaded machine, where wall times carry the other load.
    const double before = childCpuMilliseconds();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sqlite3 failed");
    state.counters["child_cpu_ms"] =
        (childCpuMilliseconds() - before) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

}  // namespace

BENCHMARK(BM_Extraction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractionSqlite3Cli)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    inChild([] { bench::millionMessageSample("bench-extraction-1m"); });
    inChild([] {
        const Extraction extraction = extractLargest();
        std::cout << "largest chat " << largestChat().chatID << ": " << largestChat().rows << " rows, "
                  << extraction.records.size() << " records, " << extraction.skipped.size()
                  << " skipped; peak memory of the extracting process:" << peakMemory() << '\n';
    });
    largestChat();  // found once here, so that no timed iteration pays for the search
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
