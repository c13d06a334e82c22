// The tour's drawing and finding on the offscreen platform:
//   - one frame of the stage at 2560 × 1440: the scrim with a step's cut-out and the ring at
//     rest, and a frame half-way through the glide between two steps (target: under 8 ms);
//   - the chip finder after each scroll of the reading view over a transcript shaped like
//     the largest conversation of the 1,000,000-message home (bench/ReadingPayload.h), three
//     lines a scroll (target: under 2 ms a scroll);
//   - the tour's first frame: from its start to the window painted with the stage and the
//     first card, over a 20,000-message home in a 2560 × 1440 window, as it fades in and
//     drawn whole without motion (target: within 50 ms).

#include "app/tour/TourChipFinder.h"
#include "app/tour/TourController.h"
#include "app/tour/TourOverlay.h"
#include "app/tour/TourStage.h"
#include "app/tourcore/TourAnchors.h"

#include "app/page/PageChrome.h"
#include "app/platform/MemoryClipboard.h"
#include "app/reading/TranscriptTextView.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"
#include "bench/ReadingPayload.h"
#include "bench/app/BenchHome.h"

#include "tools/shots/PictureClock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ostrel;

void frame(benchmark::State& state, bool gliding)
{
    Motion::setInstant(true);
    // Time stands where the benchmark puts it; nothing scheduled fires by itself.
    shots::PictureClock clock;
    TourStage stage(clock);
    stage.resize(2560, 1440);
    stage.show();
    const QRectF sidebar(0, 0, 620, 1440);
    const QRectF header(660, 40, 1860, 240);
    stage.setCutout(sidebar, sidebar, 18);
    stage.setRing({sidebar}, 18, false);
    if (gliding) {
        Motion::setInstant(false);
        stage.setCutout(header, header, 12, true);
        clock.advance(0.16);
        Motion::setInstant(true);
    }
    QImage target(stage.size(), QImage::Format_ARGB32_Premultiplied);
    stage.render(&target);
    for (auto _ : state) {
        stage.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_TourStageFrameAtRest(benchmark::State& state)
{
    frame(state, false);
}
BENCHMARK(BM_TourStageFrameAtRest)->Unit(benchmark::kMillisecond);

void BM_TourStageFrameGliding(benchmark::State& state)
{
    frame(state, true);
}
BENCHMARK(BM_TourStageFrameGliding)->Unit(benchmark::kMillisecond);

void BM_TourChipFinderPerScroll(benchmark::State& state)
{
    Motion::setInstant(true);
    const bench::ReadingPayload& largest = bench::largestConversation();
    const auto colored = std::make_shared<const ColoredTranscript>(
        TranscriptColorizer::colorize(largest.text, largest.redacted, largest.flagged), nullptr, std::nullopt);
    const auto reading =
        ReadingBuilder::build(colored, static_cast<int64_t>(largest.text.size()), u"Ann Lee", u"", u"Ann", {}, 6);
    MemoryClipboard clipboard;
    TranscriptTextView view(TranscriptMode::reading, &clipboard);
    view.resize(1100, 1300);
    view.show();
    view.setText(reading, "bench");
    view.viewport()->repaint();
    QScrollBar* bar = view.verticalScrollBar();
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The scroll and its paint are the view's; the finder runs once the view has moved.
        int next = bar->value() + 3 * bar->singleStep();
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        view.viewport()->repaint();
        state.ResumeTiming();
        found += TourChipFinder::visibleFlaggedChip(&view, &view).has_value() ? 1 : 0;
    }
    state.counters["withChip"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TourChipFinderPerScroll)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// `whole`: without motion, so the first frame already holds the whole scrim and card (with
// motion both start clear and fade in over the next frames).
void firstFrame(benchmark::State& state, bool whole)
{
    static const bench::SampleFiles files = [] {
        const bench::SampleFiles made{std::filesystem::absolute("bench-tour-20k.db"),
                                      std::filesystem::absolute("bench-tour-20k.vcf")};
        if (!std::filesystem::exists(made.db) || !std::filesystem::exists(made.vcf)) {
            std::filesystem::remove(made.db);
            std::filesystem::remove(made.vcf);
            sample::generate(made.db, {.seed = 3, .messages = 20'000}, made.vcf);
        }
        return made;
    }();
    Motion::setInstant(whole);
    bench::BenchHome home(files, "bench-tour");
    home.model->select(home.model->conversations().front().id);
    bench::runUntil([&] { return home.model->detail().is(PageDetail::Kind::loaded); });

    // A window shaped like the main one: the sidebar and the page's controls marked.
    PageChrome chrome;
    TourController tour{TourStore(&home.settings)};
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(&window);
    auto* sidebar = new QWidget;
    auto* page = new QWidget;
    split->addWidget(sidebar);
    split->addWidget(page);
    split->setSizes({620, 1940});
    layout->addWidget(split);
    tourTarget(sidebar, TourTarget::sidebar);
    auto* copy = new QPushButton(QStringLiteral("Copy"), page);
    copy->setGeometry(1600, 1300, 180, 40);
    tourTarget(copy, TourTarget::copy);
    TourOverlay overlay(TourOverlay::Services{*home.model, home.scheduler, chrome, [](const QString&) {}, &tour},
                        split);
    window.resize(2560, 1440);
    window.show();
    QApplication::processEvents();

    const auto settle = [] {
        QEventLoop wait;
        QTimer::singleShot(400, &wait, &QEventLoop::quit);
        wait.exec();
    };
    for (auto _ : state) {
        tour.start(TourController::Audience::existing);
        window.repaint();
        state.PauseTiming();
        if (tour.step() != TourStep::who)
            state.SkipWithError("the tour did not start");
        tour.stop();
        settle();
        state.ResumeTiming();
    }
}

void BM_TourFirstFrame(benchmark::State& state)
{
    firstFrame(state, false);
}
BENCHMARK(BM_TourFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TourFirstFrameDrawnWhole(benchmark::State& state)
{
    firstFrame(state, true);
}
BENCHMARK(BM_TourFirstFrameDrawnWhole)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    setSystemColorScheme(ColorScheme::light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
