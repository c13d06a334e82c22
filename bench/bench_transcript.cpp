// The text transcript of a long one-to-one history, records already in memory: 100,000
// messages of varied length over about four years, one in eight with reactions, one in
// forty on several lines, one in twenty with an attachment placeholder, a few redactions
// and flagged items. Target: under 250 ms on one core, and a render result (text
// included) under three times the size of the text.

#include "ostrelkit/transcript/Transcript.h"

#include <benchmark/benchmark.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ostrel;

// Makes a distinct id in GUID shape for each index: the last twelve digits are the index itself,
// and the multiplier scatters the first eight. Index 1 gives 9E3779B1-1A2B-4C3D-8E9F-000000000001,
// whose 36 characters and terminator fit the 40-byte buffer.
std::string guidOf(size_t i)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08zX-1A2B-4C3D-8E9F-%012zX", i * 2654435761u % 0xFFFFFFFFu, i);
    return text;
}

// Draws come straight from an engine with a fixed seed, so each run measures the same records.
// Adding, removing or moving a draw changes the records that follow.
std::vector<MessageRecord> sampleRecords(size_t count)
{
    // The accented word and the emoji make UTF-8 and UTF-16 lengths differ: the emoji takes four
    // bytes but two UTF-16 units.
    static const char* const words[] = {"ok", "sure", "see", "you", "at", "the", "station", "tomorrow", "morning",
                                        "thanks!", "haha", "did", "that", "work?", "café", "dinner", "later",
                                        "I'll", "call", "when", "I'm", "back", "😂", "love", "it", "running",
                                        "late", "sorry", "what", "time", "works", "for", "you?", "great"};
    std::mt19937 random(7);
    std::vector<MessageRecord> records;
    records.reserve(count);
    double date = 1'600'000'000;
    for (size_t i = 0; i < count; ++i) {
        date += 60 + random() % 1800;
        if (random() % 30 == 0)
            date += 86'400;
        // Mostly short messages, now and then a long one.
        const size_t wordCount = random() % 10 == 0 ? 20 + random() % 40 : 1 + random() % 12;
        std::string text;
        for (size_t w = 0; w < wordCount; ++w) {
            // A line break needs a record number divisible by 40 and at least eight words. Fifteen
            // words there give breaks before words 7 and 14, counted from 0, so three lines.
            if (w > 0)
                text += (i % 40 == 0 && w % 7 == 0) ? '\n' : ' ';
            text += words[random() % std::size(words)];
        }
        const bool attachment = i % 20 == 0;
        if (attachment)
            text += " [photo]";
        std::vector<Reaction> reactions;
        if (i % 8 == 0)
            reactions.push_back({i % 16 == 0 ? "Me" : "Them", "❤️"});
        const bool fromThem = random() % 2 == 0;
        records.push_back({.guid = guidOf(i),
                           .date = Date{date},
                           .speaker = fromThem ? "Them" : "Me",
                           .isTarget = fromThem,
                           .service = "iMessage",
                           .text = std::move(text),
                           .hadAttachment = attachment,
                           .reactions = std::move(reactions)});
    }
    return records;
}

struct Sample {
    std::vector<MessageRecord> records;
    RedactionSet redactions;
    std::vector<DetectedSecret> detected;
};

// Built on the first call and then shared. The benchmarks call it before their timing loops, so
// its cost stays out of the results.
const Sample& sample()
{
    static const Sample made = [] {
        Sample s;
        s.records = sampleRecords(100'000);
        // Of the 200 records visited, even multiples of 500 get a redaction and odd ones a
        // detected secret, so none has both. Ranges count UTF-16 units, not bytes, and are clipped
        // to the text.
        for (size_t i = 0; i < s.records.size(); i += 500) {
            const auto& record = s.records[i];
            const auto length = static_cast<int64_t>(toUtf16(record.text).size());
            if (i % 1000 == 0)
                s.redactions.add({*record.guid, IntRange{0, std::min<int64_t>(2, length)}});
            else
                s.detected.push_back({*record.guid, IntRange{0, std::min<int64_t>(2, length)}, SecretCategory::password});
        }
        // 12,345 isn't a multiple of 500, so this redaction without a range falls on a record that
        // has no ranged one.
        s.redactions.add({*s.records[12'345].guid, std::nullopt});
        return s;
    }();
    return made;
}

void textTranscript(benchmark::State& state)
{
    const Sample& s = sample();
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("America/New_York"));
    size_t textBytes = 0;
    size_t resultBytes = 0;
    for (auto _ : state) {
        // The result lives inside the loop body, so freeing it is timed along with making it.
        const Transcript::RenderResult result = Transcript::compactText(
            {.records = s.records, .number = "+15551234567", .redactions = &s.redactions, .detected = s.detected,
             .timeZone = zone.get()});
        textBytes = result.text().size() * sizeof(char16_t);
        resultBytes = result.memoryBytes();
        benchmark::DoNotOptimize(result.text().data());
    }
    // The sizes are those of the last iteration, and each iteration renders the same input. Text
    // is counted at two bytes per UTF-16 unit, so the ratio compares bytes with bytes.
    state.counters["text_MiB"] = static_cast<double>(textBytes) / (1 << 20);
    state.counters["result_MiB"] = static_cast<double>(resultBytes) / (1 << 20);
    state.counters["result_to_text"] = static_cast<double>(resultBytes) / static_cast<double>(textBytes);
}
BENCHMARK(textTranscript)->Unit(benchmark::kMillisecond);

void jsonLinesTranscript(benchmark::State& state)
{
    const Sample& s = sample();
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("America/New_York"));
    for (auto _ : state)
        benchmark::DoNotOptimize(Transcript::jsonLines(s.records, s.redactions, false, {}, *zone));
}
BENCHMARK(jsonLinesTranscript)->Unit(benchmark::kMillisecond);

void anonymizedTextTranscript(benchmark::State& state)
{
    const Sample& s = sample();
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("America/New_York"));
    // Handed over by pointer, so it has to outlive the loop.
    const Transcript::KnownNames known{{"Them", {"Dana Smith"}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(Transcript::compactText({.records = s.records, .number = "+15551234567",
                                                          .redactions = &s.redactions, .anonymize = true,
                                                          .knownNames = &known, .timeZone = zone.get()}));
}
BENCHMARK(anonymizedTextTranscript)->Unit(benchmark::kMillisecond);

}  // namespace
// Defines main, so it stands outside the unnamed namespace.
BENCHMARK_MAIN();
