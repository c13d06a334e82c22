// The relationship timeline over the largest conversation of the 1,000,000-message sample
// (seed 1, kept as bench-model-1m.db and .vcf, shared with bench_model), offscreen, in a
// child process:
//   - one drag step: a pointer move over the expanded chart, the brush, the readout and a
//     synchronous repaint of the chart (target: under 2 ms);
//   - a full-width drag, one step every 2 points: the slowest step (target: every one under
//     16 ms) and how often the bar layers were drawn during it (target: never);
//   - the commit at the drag's end, as long as it keeps the GUI thread (target: under 50 ms);
//   - a repaint of the chart that draws its bar layers anew, as the first paint of a newly
//     opened conversation or of a new width does (part of one delivery on the GUI thread,
//     which is to keep it under 50 ms).

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "app/style/Motion.h"
#include "app/timeline/RelationshipTimeline.h"
#include "app/timeline/TimelineChart.h"
#include "app/timeline/TimelinePointerLayer.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/FingerprintKey.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace ostrel;
using Clock = std::chrono::steady_clock;

namespace {

struct Harness {
    explicit Harness(const bench::SampleFiles& files)
        : redactions(settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }}),
          prompts(PromptStore(std::filesystem::absolute("bench-timeline-prompts.json"))),
          scheduler(QCoreApplication::instance(), pools)
    {
        AppModel::Setup setup{settings, redactions, scheduler, pools};
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        setup.promptBank = &prompts;
        setup.chatDB = files.db;
        setup.contactsFile = files.vcf;
        setup.region = "US";
        model = std::make_unique<AppModel>(std::move(setup));
    }

    ~Harness()
    {
        panel.reset();
        model.reset();
        pools.waitForJobs();
    }

    void runUntil(const std::function<bool()>& done) { bench::runUntil(done, "the step's result"); }

    // The largest conversation open and rendered, the panel expanded on it.
    void open()
    {
        model->start();
        runUntil([&] { return model->phase().is(ModelPhase::Kind::ready); });
        // The search index is built on the pool once the list is ready: the drag is measured
        // after it, on a settled model, so the figures are the chart's own.
        runUntil([&] { return !model->isIndexingContent(); });
        const std::vector<Conversation>& list = model->conversations();
        const Conversation& largest = *std::max_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.messageCount < b.messageCount;
        });
        model->select(largest.id);
        runUntil([&] {
            return model->selectedID() == largest.id && model->timeline() && !model->scopeRenderInFlight() &&
                   !model->isRenderingTranscript();
        });
        panel = std::make_unique<RelationshipTimeline>(*model, scheduler);
        panel->setExpanded(true);
        panel->resize(900, panel->sizeHint().height());
        panel->show();
        QApplication::processEvents();
        std::printf("largest conversation: %zu records in %zu bins\n", model->fullRecords().size(),
                    model->timeline()->bins.size());
    }

    TimelinePointerLayer& layer() const { return *panel->chart()->pointerLayer(); }

    void send(QEvent::Type type, double x, Qt::MouseButtons buttons)
    {
        const QPointF at(x, layer().height() / 2.0);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, layer().mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&layer(), &event);
    }

    // One step of a drag: the pointer event and the repaint it causes.
    void step(double x)
    {
        send(QEvent::MouseMove, x, Qt::LeftButton);
        panel->chart()->repaint();
    }

    MemorySettings settings;
    RedactionStore redactions;
    PromptBank prompts;
    Pools pools;
    TimerScheduler scheduler;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RelationshipTimeline> panel;
};

double millis(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void measure(const bench::SampleFiles& files, int argc, char** argv)
{
    Harness harness(files);
    harness.open();
    const double width = harness.layer().width();

    // Google Benchmark's view of one drag step, within a drag that stays open.
    harness.send(QEvent::MouseButtonPress, width * 0.3, Qt::LeftButton);
    harness.step(width * 0.3 + 5);
    benchmark::RegisterBenchmark("TimelineDragStep", [&](benchmark::State& state) {
        double x = width * 0.3;
        for (auto _ : state) {
            x = x + 3 > width ? width * 0.3 : x + 3;
            harness.step(x);
        }
    })->Unit(benchmark::kMicrosecond);
    // The chart one point wider or narrower each time, so that every repaint draws both bar
    // layers for a new size, as the first paint of new bins does.
    TimelineChart& chart = *harness.panel->chart();
    const QSize chartSize = chart.size();
    benchmark::RegisterBenchmark("TimelineBarLayersPaint", [&](benchmark::State& state) {
        int wider = 0;
        for (auto _ : state) {
            wider = 1 - wider;
            chart.resize(chartSize.width() + wider, chartSize.height());
            chart.repaint();
        }
        chart.resize(chartSize);
    })->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    harness.send(QEvent::MouseButtonRelease, width * 0.6, Qt::NoButton);
    harness.runUntil([&] { return !harness.model->scopeRenderInFlight() && !harness.model->isRenderingTranscript(); });

    // A full-width drag, 2 points a step, then its commit.
    const int drawsBefore = harness.panel->chart()->layerDraws();
    double slowest = 0;
    int steps = 0;
    int over = 0;
    harness.send(QEvent::MouseButtonPress, 1, Qt::LeftButton);
    for (double x = 3; x <= width; x += 2) {
        const auto start = Clock::now();
        harness.step(x);
        const double spent = millis(Clock::now() - start);
        slowest = std::max(slowest, spent);
        ++steps;
        over += spent > 16 ? 1 : 0;
    }
    const int draws = harness.panel->chart()->layerDraws() - drawsBefore;
    const auto start = Clock::now();
    harness.send(QEvent::MouseButtonRelease, width, Qt::NoButton);
    const double commit = millis(Clock::now() - start);
    std::printf("full-width drag: %d steps, slowest %.2f ms, %d over 16 ms; bar layers drawn during it: %d\n", steps,
                slowest, over, draws);
    std::printf("commit at the drag's end kept the GUI thread %.2f ms\n", commit);
    harness.runUntil([&] { return !harness.model->scopeRenderInFlight(); });
}

}  // namespace

int main(int argc, char** argv)
{
    const bench::SampleFiles files = [] {
        bench::inChild([] { bench::millionMessageSample("bench-model-1m"); });
        return bench::SampleFiles{std::filesystem::absolute("bench-model-1m.db"),
                                  std::filesystem::absolute("bench-model-1m.vcf")};
    }();
    bench::inChild([&] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        Motion::setInstant(true);
        measure(files, argc, argv);
    });
    return 0;
}
