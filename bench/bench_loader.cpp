// The conversation loader and the message-search content on a 1,000,000-message sample
// with its contacts file: the whole load (probe, schema check, labels, contacts, list),
// the search content of every conversation read through the conversation reader, and
// queries over that content.
//
// The search content is built once in a child process of its own, which reports the
// time, the size of the message texts, the size of the content and its peak resident
// memory (VmHWM).
//
// The database and its contacts are generated once (seed 1) and kept as
// bench-loader-1m.db and bench-loader-1m.vcf in the working folder.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/conversations/ConversationSearch.h"
#include "bench/BenchSupport.h"
#include "tools/sampledb/Generator.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

const std::filesystem::path databasePath = std::filesystem::absolute("bench-loader-1m.db");
const std::filesystem::path contactsPath = std::filesystem::absolute("bench-loader-1m.vcf");

ConversationLoader::Source source()
{
    return {.database = databasePath, .contactsFile = contactsPath, .region = "US"};
}

struct Built {
    ConversationSearch::Index index;
    size_t textBytes = 0;
    size_t messages = 0;
};

Built buildIndex(const ConversationLoader::Result& loaded)
{
    Built built;
    const ConversationReader reader{*loaded.db, loaded.resolvedLabels};
    for (const Conversation& conversation : loaded.conversations) {
        ConversationReader::Read read = reader.read(conversation, false);
        for (const MessageRecord& record : read.records)
            built.textBytes += record.text.size();
        built.messages += read.records.size();
        built.index.emplace(conversation.id, ConversationContent::ofRecords(std::move(read.records)));
    }
    return built;
}

size_t contentBytes(const ConversationSearch::Index& index)
{
    size_t bytes = 0;
    for (const auto& [id, content] : index) {
        bytes += id.capacity() + content.haystack.capacity() + content.messages.capacity() * sizeof(std::string);
        for (const std::string& message : content.messages)
            bytes += message.capacity() > 15 ? message.capacity() + 1 : 0;  // short texts live inside the string
    }
    return bytes;
}

const ConversationLoader::Result& loaded()
{
    static const ConversationLoader::Result result = ConversationLoader::load(GroupStitch::fuzzy, source());
    return result;
}

const ConversationSearch::Index& index()
{
    static const ConversationSearch::Index built = buildIndex(loaded()).index;
    return built;
}

void BM_Load(benchmark::State& state)
{
    size_t conversations = 0;
    for (auto _ : state) {
        const ConversationLoader::Result result = ConversationLoader::load(GroupStitch::fuzzy, source());
        conversations = result.conversations.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["conversations"] = static_cast<double>(conversations);
}

void BM_Query(benchmark::State& state, std::string query)
{
    const auto& conversations = loaded().conversations;
    const auto& content = index();
    size_t hits = 0;
    for (auto _ : state) {
        const auto found = ConversationSearch::run(query, conversations, content);
        hits = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

}  // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Query, nowhere, std::string("zqxjkv"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, word, std::string("dinner"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, digits, std::string("555 01"))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    inChild([] { bench::millionMessageSample("bench-loader-1m"); });
    inChild([] {
        const ConversationLoader::Result result = ConversationLoader::load(GroupStitch::fuzzy, source());
        const auto start = std::chrono::steady_clock::now();
        const Built built = buildIndex(result);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const size_t bytes = contentBytes(built.index);
        std::printf("search content of %zu conversations (%zu messages, %.1f MB of text): %.2f s; "
                    "content %.1f MB, %.2fx the text; peak memory of the process:%s\n",
                    built.index.size(), built.messages, static_cast<double>(built.textBytes) / 1e6, took.count(),
                    static_cast<double>(bytes) / 1e6,
                    static_cast<double>(bytes) / static_cast<double>(built.textBytes), peakMemory().c_str());
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
