// Conversation search at the size of a large history: 1,000,000 message texts from the
// sample generator's mix spread over 440 conversations. Building the index (folding and
// lower-casing every message) happens once per load; a query runs on every keystroke.

#include "ostrelkit/conversations/ConversationSearch.h"
#include "tools/sampledb/SampleText.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures three costs of conversation search over one generated set of texts: building the index,
// running a query across the whole list, and cutting a snippet from a single conversation. The
// texts are made on the first call to texts() and kept, and the benchmarks reach them before their
// timed loops, so generation is not timed. The list and the index are built separately and are
// tied together only by ids of the form "chat:" plus the conversation's position.
constexpr size_t conversationCount = 440;
constexpr size_t messageCount = 1'000'000;

const std::vector<std::vector<std::string>>& texts()
{
    static const auto all = [] {
        std::vector<std::vector<std::string>> out(conversationCount);
        ostrel::sample::Rng rng(7);
        // The fixed seed repeats the same sample in every run. The conversation is drawn before
        // the text, an order C++17 guarantees for this call, so reordering the two draws would
        // change the whole sample.
        for (size_t i = 0; i < messageCount; ++i)
            out[rng.below(conversationCount)].push_back(ostrel::sample::messageText(rng));
        return out;
    }();
    return all;
}

std::vector<ostrel::Conversation> conversations()
{
    std::vector<ostrel::Conversation> out;
    for (size_t i = 0; i < conversationCount; ++i) {
        // The multiplication and remainder come before the addition, so i = 2 gives 1015838 and
        // the number +15551015838. Up to i = 439 the product stays below 9000000, so every number
        // is distinct and has seven digits after the prefix.
        const std::string number = "+1555" + std::to_string(1000000 + i * 7919 % 9000000);
        out.push_back({.id = "chat:" + std::to_string(i),
                       .displayName = "Person " + std::to_string(i),
                       .chatIDs = {int64_t(i)},
                       .targetHandles = {int64_t(i)},
                       .identifiers = {number},
                       .lastMessageDate = ostrel::Date{1.7e9},
                       .messageCount = 100,
                       .primaryIdentifier = number,
                       .isContact = true});
    }
    return out;
}

ostrel::ConversationSearch::Index buildIndex()
{
    ostrel::ConversationSearch::Index index;
    for (size_t i = 0; i < conversationCount; ++i)
        index.emplace("chat:" + std::to_string(i), ostrel::ConversationContent(texts()[i]));
    return index;
}

void buildSearchContent(benchmark::State& state)
{
    size_t textBytes = 0;
    for (const auto& conversation : texts())
        for (const auto& text : conversation)
            textBytes += text.size();
    size_t indexBytes = 0;
    for (auto _ : state) {
        const auto index = buildIndex();
        // Starting again from zero makes the counter describe one index, not the sum over
        // iterations.
        indexBytes = 0;
        for (const auto& [id, content] : index) {
            indexBytes += content.haystack.capacity() + content.messages.capacity() * sizeof(std::string);
            // A string of capacity 15 or less is taken to keep its characters inside the object,
            // which sizeof has already counted. A longer one adds its heap block with the
            // terminator: capacity 40 adds 41 bytes, capacity 15 adds none.
            for (const auto& message : content.messages)
                indexBytes += message.capacity() > 15 ? message.capacity() + 1 : 0;
        }
        benchmark::DoNotOptimize(index);
    }
    state.counters["textMB"] = double(textBytes) / 1e6;
    state.counters["indexMB"] = double(indexBytes) / 1e6;
    state.counters["ratio"] = double(indexBytes) / double(textBytes);
}
BENCHMARK(buildSearchContent)->Unit(benchmark::kMillisecond)->Iterations(1);

void searchQuery(benchmark::State& state, const char* query)
{
    // Built by the first query benchmark to run and shared by the others, outside the timed loop.
    static const auto index = buildIndex();
    static const auto list = conversations();
    size_t hits = 0;
    for (auto _ : state)
        hits = ostrel::ConversationSearch::run(query, list, index).size();
    state.counters["hits"] = double(hits);
}
BENCHMARK_CAPTURE(searchQuery, rare_word, "zqxjv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchQuery, common_word, "see you")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchQuery, digits, "555 123")->Unit(benchmark::kMillisecond);

void snippetOfLastMessage(benchmark::State& state)
{
    // The worst row: the query only in the last message of a large conversation.
    std::vector<std::string> messages = texts()[0];
    // Added to a copy, so the shared texts stay as they were for the other benchmarks. The query
    // below is in capitals, so matching this line also depends on case being ignored.
    messages.push_back("the zqxjv is here");
    const ostrel::ConversationContent content(messages);
    for (auto _ : state)
        benchmark::DoNotOptimize(ostrel::ConversationSearch::snippet(content, "ZQXJV"));
    state.counters["messages"] = double(messages.size());
}
BENCHMARK(snippetOfLastMessage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
