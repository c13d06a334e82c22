// The transcript's two views of the largest conversation: a payload of about 9.5 million
// UTF-16 units over 204,000 lines and 3,667 days, with a flagged item every 400 lines and a
// redaction every 900. Targets: colouring under 250 ms on one core; the reading page under
// 500 ms on 8 threads and under 1.2 s on 2.

#include "app/readingcore/ColoredTranscript.h"
#include "app/readingcore/ReadingDocument.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace ostrel;

struct Payload {
    U16String text;
    std::vector<Transcript::RedactedMark> redacted;
    std::vector<Transcript::HighlightMark> flagged;
};

const Payload& payload()
{
    static const Payload made = [] {
        Payload p;
        std::mt19937 random(11);
        static const char16_t* const words[] = {u"ok", u"sure", u"see", u"you", u"at", u"the", u"station",
                                                u"tomorrow", u"morning", u"thanks!", u"haha", u"café", u"dinner",
                                                u"[photo]", u"running", u"late", u"😂", u"works", u"great"};
        p.text.reserve(9'700'000);
        int line = 0;
        for (int day = 0; day < 3667; ++day) {
            p.text += u"## 2015-03-28 (Sat)\n";
            for (int i = 0; i < 55; ++i, ++line) {
                p.text += (i % 2 ? u"10:4" : u"9:1");
                p.text += static_cast<char16_t>(u'0' + i % 10);
                p.text += (random() % 2 ? u" Me: " : u" Them: ");
                const auto start = static_cast<int64_t>(p.text.size());
                const size_t count = random() % 10 == 0 ? 40 : 3 + random() % 9;
                for (size_t w = 0; w < count; ++w) {
                    if (w > 0)
                        p.text += u' ';
                    p.text += words[random() % std::size(words)];
                }
                const auto end = static_cast<int64_t>(p.text.size());
                if (line % 400 == 0)
                    p.flagged.push_back({{start, std::min<int64_t>(end - start, 12)}, SecretCategory::password});
                if (line % 900 == 0)
                    p.redacted.push_back({{start, end - start}, Redaction{"G" + std::to_string(line), std::nullopt}});
                p.text += u'\n';
            }
        }
        return p;
    }();
    return made;
}

void BM_Colorize(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptColorizer::colorize(p.text, p.redacted, p.flagged));
    state.counters["units"] = static_cast<double>(p.text.size());
}
BENCHMARK(BM_Colorize)->Unit(benchmark::kMillisecond);

void BM_ReadingPage(benchmark::State& state)
{
    const Payload& p = payload();
    const auto colored = std::make_shared<const ColoredTranscript>(
        TranscriptColorizer::colorize(p.text, p.redacted, p.flagged), nullptr, std::nullopt);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadingBuilder::build(colored, static_cast<int64_t>(p.text.size()), u"Ann Lee", u"",
                                                       u"Ann", {}, static_cast<unsigned>(state.range(0))));
}
BENCHMARK(BM_ReadingPage)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
