// The page inspector on the offscreen platform:
//   - the review list rebuilt from a render of 20,000 marks (15,000 flagged items and 5,000
//     redactions): the rows sorted and masked, the summary and the eight rows shown made
//     again. Target: under 16 ms, one frame.
//   - the same rows alone, without the widgets.
//   - the prompt's secret check on a 4,000-character prompt, run on every keystroke of its
//     topic. Target: under 5 ms.

#include "app/model/AppModel.h"
#include "app/page/PageInspectorRules.h"
#include "app/page/ReviewList.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace ostrel;

// A transcript of 20,000 lines, each with one flagged item or one redaction.
std::shared_ptr<const Transcript::RenderResult> manyMarks(int variant)
{
    static const std::u16string items[] = {u"password: Blue42skyline", u"4111 1111 1111 1111", u"4821",
                                           u"sk-live-abcdefgh12345678"};
    static const SecretCategory categories[] = {SecretCategory::password, SecretCategory::creditCard,
                                                SecretCategory::standingCode, SecretCategory::apiKey};
    Transcript::RenderResultBuilder builder;
    std::u16string& text = builder.text();
    for (int i = 0; i < 20'000; ++i) {
        text += variant == 0 ? u"[10:41] Me: here it is " : u"[10:42] Them: see ";
        if (i % 4 == 3) {
            builder.addRedactedMark({{static_cast<int64_t>(text.size()), 10}, Redaction{"g" + std::to_string(i), std::nullopt}});
            text += u"[redacted]";
        } else {
            const size_t kind = static_cast<size_t>(i) % 4;
            builder.addHighlightMark({{static_cast<int64_t>(text.size()), static_cast<int64_t>(items[kind].size())},
                                      categories[kind]});
            text += items[kind];
        }
        text += u"\n";
    }
    return std::make_shared<Transcript::RenderResult>(builder.finish());
}

struct BenchModel {
    QTemporaryDir folder;
    MemorySettings settings;
    RedactionStore redactions{settings, RedactionSecret{[] { return FingerprintKey::random(); }}};
    PromptBank bank{PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json")};
    Pools pools;
    QObject timers;
    TimerScheduler scheduler{&timers, pools};
    std::unique_ptr<AppModel> model;

    BenchModel()
    {
        AppModel::Setup setup{settings, redactions, scheduler, pools};
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        setup.promptBank = &bank;
        setup.chatDB = std::filesystem::path(folder.path().toStdString()) / "chat.db";
        setup.contactsFile = std::filesystem::path(folder.path().toStdString()) / "contacts.vcf";
        model = std::make_unique<AppModel>(std::move(setup));
    }
};

void BM_ReviewListRebuildOf20000Marks(benchmark::State& state)
{
    BenchModel bench;
    ReviewList list(*bench.model);
    list.resize(280, 600);
    list.show();
    const std::shared_ptr<const Transcript::RenderResult> renders[] = {manyMarks(0), manyMarks(1)};
    int next = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        // Each new render redraws the list from scratch.
        bench.model->setRenderedResult(renders[next]);
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        next = 1 - next;
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_ReviewListRebuildOf20000Marks)->Unit(benchmark::kMillisecond);

void BM_ReviewRowsOf20000Marks(benchmark::State& state)
{
    const std::shared_ptr<const Transcript::RenderResult> render = manyMarks(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReviewListRules::items(render->highlightMarks(), render->redactedMarks(), render->text()));
}
BENCHMARK(BM_ReviewRowsOf20000Marks)->Unit(benchmark::kMillisecond);

void BM_PromptCheckOf4000Characters(benchmark::State& state)
{
    // Prose with the numbers, dates and names a long prompt carries, and no secret in it.
    std::string prompt;
    const std::string sentence =
        "Summarize what we planned for the trip to Lisbon on June 12, 2025, with flight TP 1352 at 10:40 and "
        "the 3 hotels we compared, noting who paid what. ";
    while (prompt.size() + sentence.size() <= 4000)
        prompt += sentence;
    prompt.resize(4000, '.');
    const std::optional<std::string> body = prompt;
    for (auto _ : state)
        benchmark::DoNotOptimize(PageInspectorRules::promptLooksSecret(body, SecretCategorySet::all()));
}
BENCHMARK(BM_PromptCheckOf4000Characters)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
