// Sensitive-data detection over the bodies of a generated sample history: 200,000
// messages written by the sample generator, the bodies read back with plain SQL, every
// category enabled and gating on, in chunks of 512 consecutive records as the detection
// cache runs them. Targets: at least 40,000 messages per second on one core, and at least
// 1.7 times that on two threads.
//
// With OSTREL_DETECTOR_RECORDS naming a JSON Lines file of records as `ostrel-kit read`
// writes them (guid, date, speaker, text; other lines skipped), the detection cache's pass
// over those records is measured too, on one and two threads, as a selection runs it.

#include "ostrelkit/base/IsoDate.h"
#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/fit/DetectionCache.h"
#include "tests/support/TempDir.h"
#include "tools/sampledb/Generator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ostrel;

// Measures detection in two ways: directly, chunk by chunk, over records made from a generated
// database, and through DetectionCache over records read from a file when one is named. Both
// sources end up as vectors of MessageRecord held in static storage, so the benchmarks repeat over
// the same list without reloading it. The direct benchmark spreads its chunks with its own
// threads, while the other passes the thread count to the cache.
constexpr size_t chunk = 512;

std::vector<MessageRecord> sampleRecords()
{
    // Declared first, so the folder outlives the connection, which is closed before the function
    // returns.
    const test::TempDir folder;
    const auto db = folder / "chat.db";
    sample::GeneratorOptions options;
    options.messages = 200'000;
    options.people = 60;
    options.groups = 10;
    sample::generate(db, options);

    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the sample database");
    sqlite3_stmt* statement = nullptr;
    // Rows without text are left out, so there can be fewer records than messages generated; the
    // counters report the real number.
    sqlite3_prepare_v2(connection, "SELECT text FROM message WHERE text IS NOT NULL", -1, &statement, nullptr);
    std::vector<MessageRecord> records;
    double date = 1'600'000'000;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // SQLite owns this text only until the next step, so the record takes a copy.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const size_t i = records.size();
        // Dates always rise, by 30 to 629 seconds: the first record is at 1,600,000,030, the
        // second 31 seconds later, and the step returns to 30 every 600 records.
        date += 30 + static_cast<double>(i % 600);
        const bool fromThem = i % 3 != 0;
        records.push_back({.guid = "g" + std::to_string(i),
                           .date = Date{date},
                           .speaker = fromThem ? "Them" : "Me",
                           .isTarget = fromThem,
                           .service = "iMessage",
                           .text = std::string(text ? text : ""),
                           .isInvisibleInk = i % 997 == 0});
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return records;
}

const std::vector<MessageRecord>& records()
{
    static const std::vector<MessageRecord> all = sampleRecords();
    return all;
}

// Runs detection over every chunk, the chunks shared out among `threads` threads.
size_t detectAll(int threads)
{
    const auto& all = records();
    // Rounded up so that a short last chunk counts: 1,000 records make 2 chunks, of 512 and 488.
    const size_t chunks = (all.size() + chunk - 1) / chunk;
    std::atomic<size_t> next{0};
    std::atomic<size_t> found{0};
    const auto work = [&] {
        size_t local = 0;
        // The atomic increment hands each chunk to exactly one thread, and a thread that finishes
        // early simply takes the next. A number past the end stops the thread.
        for (size_t c; (c = next++) < chunks;) {
            const size_t start = c * chunk;
            const size_t count = std::min(chunk, all.size() - start);
            local += SecretDetector::detect(std::span(all).subspan(start, count), SecretCategorySet::all()).size();
        }
        // Added once per thread, so the shared counter is not contended during the work.
        found += local;
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too; with one thread no other is created.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must all end before it returns,
    // and before the total is read.
    for (auto& thread : pool)
        thread.join();
    return found;
}

void BM_Detect(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    // Makes the records before the clock starts.
    records();
    size_t found = 0;
    for (auto _ : state)
        found = detectAll(threads);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records().size()));
    state.counters["messages"] = static_cast<double>(records().size());
    state.counters["found"] = static_cast<double>(found);
}

// Wall time shows the gain from a second thread; the main thread's CPU time would not.
BENCHMARK(BM_Detect)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

std::vector<MessageRecord> fileRecords(const char* path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + path);
    std::vector<MessageRecord> records;
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions turned off, a malformed line gives a discarded value, which is not an
        // object and so is skipped below.
        const auto object = nlohmann::json::parse(line, nullptr, false);
        if (!object.is_object() || !object.contains("text") || !object["text"].is_string())
            continue;
        MessageRecord record;
        if (object.contains("guid") && object["guid"].is_string())
            record.guid = object["guid"].get<std::string>();
        // A missing or unreadable date leaves the default Date, and the record is kept.
        if (object.contains("date") && object["date"].is_string())
            record.date = parseIsoDate(object["date"].get<std::string>()).value_or(Date{});
        record.speaker = object.value("speaker", std::string("Them"));
        record.isTarget = record.speaker != "Me";
        record.text = object["text"].get<std::string>();
        record.isInvisibleInk = object.value("isInvisibleInk", false);
        records.push_back(std::move(record));
    }
    return records;
}

void BM_CacheAll(benchmark::State& state, const std::vector<MessageRecord>* list)
{
    const auto threads = static_cast<unsigned>(state.range(0));
    size_t found = 0;
    for (auto _ : state) {
        // Each pass gets a new cache, so none starts with an earlier pass's results. Building and
        // destroying it happen with the clock stopped, leaving the all() call and the count.
        state.PauseTiming();
        auto cache = std::make_unique<DetectionCache>(*list, DetectionCache::Detector{}, threads);
        state.ResumeTiming();
        // Reset each time, so the counter holds one pass's finds, not the sum.
        found = 0;
        for (const auto& items : *cache->all(SecretCategorySet::all()))
            found += items.size();
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * list->size()));
    state.counters["messages"] = static_cast<double>(list->size());
    state.counters["found"] = static_cast<double>(found);
}

}  // namespace

int main(int argc, char** argv)
{
    // Static because the registered benchmark keeps a pointer to it.
    static std::vector<MessageRecord> fromFile;
    if (const char* path = std::getenv("OSTREL_DETECTOR_RECORDS")) {
        fromFile = fileRecords(path);
        // Registered before the run starts; without the variable the benchmark does not exist, and
        // a filter cannot select it.
        benchmark::RegisterBenchmark("BM_CacheAll", BM_CacheAll, &fromFile)
            ->Arg(1)
            ->Arg(2)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3.0);
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the arguments it knows, so whatever is left is a mistake and ends the
    // run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
