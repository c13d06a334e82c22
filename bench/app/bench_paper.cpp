// The paper pictures and the distill effect: one frame of the welcome picture at a 300-point
// hero on a 2× screen while it lands (target under 8 ms), the snapshot and copper silhouette
// of a 1120 × 740 page (under 25 ms), one frame of the pinch at 1× and 2× (under 12 ms; at 2×
// from a snapshot at 2×, as the application grabs it, and from one at 1×; drawn whole, and
// as the overlay repaints it tick by tick), and 100 whole runs on real timers with the
// overlay painting them and a 10 ms heartbeat on the GUI thread: the heartbeat's worst
// lateness (never over 50 ms), the resident memory after the 10th, 50th and 100th run (no
// growth: a run's images are freed when it clears), the shadows cached, and the GUI
// thread's longest event and its time in events per run.

#include "app/paper/DistillOverlay.h"
#include "app/paper/DistillStage.h"
#include "app/paper/PaperShadow.h"
#include "app/paper/SetupScenes.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "app/style/Motion.h"
#include "bench/Heartbeat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

// The stage of the 100 runs, whose clock dates the events TRACE_SLOW=<ms> lists.
const DistillStage* traceStage = nullptr;

// Times every event the GUI thread hands out, outermost only: the longest one is the
// program's own blocking, apart from whatever the machine's load adds to a timer's lateness.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const QEvent::Type type = event->type();
        const char* name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (recording && ms > longest) {
            longest = ms;
            longestType = type;
            longestReceiver = name;
        }
        if (recording)
            total += ms;
        if (recording && traceStage && qEnvironmentVariableIsSet("TRACE_SLOW") &&
            ms > qEnvironmentVariableIntValue("TRACE_SLOW"))
            std::fprintf(stderr, "slow %d %s %.1f ms at %.3f s\n", int(type), name, ms,
                    traceStage->now() - traceStage->runStartedAt());
        return handled;
    }
    bool recording = false;
    double longest = 0;
    double total = 0;
    QEvent::Type longestType = QEvent::None;
    std::string longestReceiver;

private:
    int depth_ = 0;
};

TimingApplication* timing = nullptr;

// A clock that stands where the benchmark puts it; nothing scheduled fires.
class StillClock final : public Scheduler, public SteadyClock {
public:
    using TimePoint = SteadyClock::TimePoint;
    SteadyClock& clock() override { return *this; }
    Date currentDate() const override { return Date{1'772'721'000.0}; }
    Handle schedule(Scheduler::Duration, std::function<void()>) override
    {
        return Handle(std::make_shared<std::atomic<bool>>(false));
    }
    TimePoint now() const override { return now_; }
    using Scheduler::now;
    void sleepUntil(TimePoint, std::stop_token) override {}
    TimePoint now_{std::chrono::seconds(100)};
};

// The processor time of every thread of the process so far, in seconds.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The frames of a landing, played again and again; with `cold` each landing is a first
// one: the shadow cache is emptied and a new stage (with nothing of its own drawn yet) lands.
void BM_SceneFrameWhileLanding(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    StillClock clock;
    Motion::setInstant(false);
    auto newScene = [&clock] {
        auto scene = std::make_unique<WelcomeScene>(clock, 300);
        scene->resize(900, 300);
        scene->appear();
        return scene;
    };
    std::unique_ptr<WelcomeScene> scene = newScene();
    QImage frame(1800, 600, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    int step = 0;
    // The mean hides a landing's dearest moments (a piece's first frames): each of its 60
    // moments' mean too, and the slowest of those.
    std::array<double, 60> momentSeconds{};
    std::array<int, 60> momentRuns{};
    for (auto _ : state) {
        const double started = processSeconds();
        // A new moment of the landing each frame, so blurs change as they do on screen.
        clock.now_ += std::chrono::milliseconds(16);
        if (++step % 60 == 0) {
            clock.now_ -= std::chrono::milliseconds(16 * 60);
            if (cold) {
                PaperShadow::clearCache();
                scene = newScene();
            }
        }
        frame.fill(Qt::transparent);
        scene->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        momentSeconds[static_cast<size_t>(step % 60)] += processSeconds() - started;
        ++momentRuns[static_cast<size_t>(step % 60)];
    }
    double slowest = 0;
    for (size_t i = 0; i < momentSeconds.size(); ++i)
        if (momentRuns[i] > 0)
            slowest = std::max(slowest, momentSeconds[i] / momentRuns[i]);
    state.counters["slowest_ms"] = slowest * 1000;
}
// Qt's raster engine hands some image work to threads of its own: the processor time counts
// every thread of the process.
BENCHMARK(BM_SceneFrameWhileLanding)->Unit(benchmark::kMillisecond)->ArgName("cold")->Arg(0)->Arg(1)->MeasureProcessCPUTime();

// A page of text on paper, 1120 × 740.
QWidget& pageColumn()
{
    static QWidget* column = [] {
        auto* widget = new QWidget;
        widget->resize(1120, 740);
        widget->setAutoFillBackground(true);
        widget->show();
        return widget;
    }();
    return *column;
}

void BM_SnapshotAndSilhouette(benchmark::State& state)
{
    StillClock clock;
    DistillStage stage(clock, &pageColumn());
    stage.setPaperFrame(QRectF(0, 0, 1120, 740));
    for (auto _ : state) {
        stage.distill(DistillStage::Target::copy, false, false);
        benchmark::DoNotOptimize(stage.run()->copper.constBits());
    }
}
BENCHMARK(BM_SnapshotAndSilhouette)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One frame of the pinch on a screen of `ratio`, from a snapshot of the page taken at
// `snapshot`. The application's snapshot is grabbed at its screen's ratio; the offscreen
// platform's screen is 1×, so a 2× snapshot is rendered here the way a grab on a 2× screen
// makes it. A 1× snapshot drawn on a 2× screen is the case of a window moved to a sharper
// screen in the middle of a run.
DistillStage::Run pinchRun(int snapshot)
{
    StillClock clock;
    DistillStage stage(clock, &pageColumn());
    stage.setPaperFrame(QRectF(0, 0, 1120, 740));
    stage.setCopyPoint(QPointF(1000, 800));
    stage.distill(DistillStage::Target::copy, false, false);
    DistillStage::Run run = *stage.run();
    if (snapshot != 1) {
        QImage ink(QSize(1120, 740) * snapshot, QImage::Format_ARGB32_Premultiplied);
        ink.setDevicePixelRatio(snapshot);
        ink.fill(Qt::transparent);
        pageColumn().render(&ink);
        run.ink = ink;
        run.copper = DistillStage::copperSilhouette(ink, QColor(214, 133, 69));
    }
    return run;
}

void BM_PinchFrame(benchmark::State& state)
{
    const int ratio = static_cast<int>(state.range(0));
    const DistillStage::Run run = pinchRun(static_cast<int>(state.range(1)));
    QImage frame(1120 * ratio, 800 * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    // The mean hides the dearest moments of the pinch: each step's own processor time too.
    constexpr int steps = 19;
    std::array<double, steps> stepSeconds{};
    std::array<int, steps> stepFrames{};
    int step = steps - 1;
    for (auto _ : state) {
        step = (step + 1) % steps;
        const double progress = 0.05 * (step + 1);
        const double started = processSeconds();
        frame.fill(Qt::transparent);
        {
            QPainter painter(&frame);
            DistillOverlay::drawPinch(painter, run, progress);
        }
        benchmark::DoNotOptimize(frame.constBits());
        stepSeconds[step] += processSeconds() - started;
        ++stepFrames[step];
    }
    int slowest = 0;
    for (int i = 0; i < steps; ++i)
        if (stepFrames[i] > 0 && stepSeconds[i] / stepFrames[i] > stepSeconds[slowest] / std::max(stepFrames[slowest], 1))
            slowest = i;
    state.counters["slowest_step_ms"] = stepFrames[slowest] > 0 ? 1000 * stepSeconds[slowest] / stepFrames[slowest] : 0;
    state.counters["slowest_step_progress"] = 0.05 * (slowest + 1);
    // The dearest stretch of the pinch, step by step: most of the page moving, many cells
    // turning copper, the softening beginning.
    for (int i = 5; i <= 9; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%02d_ms", 5 * (i + 1));
        state.counters[name] = stepFrames[i] > 0 ? 1000 * stepSeconds[i] / stepFrames[i] : 0;
    }
}
BENCHMARK(BM_PinchFrame)
        ->Unit(benchmark::kMillisecond)
        ->ArgNames({"ratio", "snapshot"})
        ->Args({1, 1})
        ->Args({2, 1})
        ->Args({2, 2})
        ->MeasureProcessCPUTime();

// What the overlay repaints on each 16 ms tick of the pinch, as its paint event does: the
// region that changed since the frame on screen and up to the next, cleared as the window
// clears it, then the frame drawn within it (pinch, drop and ring).
void BM_PinchTick(benchmark::State& state)
{
    const int ratio = static_cast<int>(state.range(0));
    const DistillStage::Run run = pinchRun(static_cast<int>(state.range(1)));
    QImage frame(1120 * ratio, 800 * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    const QColor accent(214, 133, 69);
    // The ticks of the pinch, to the moment it ends.
    constexpr int ticks = 29;
    std::array<double, ticks> tickSeconds{};
    std::array<int, ticks> tickFrames{};
    int tick = ticks - 1;
    for (auto _ : state) {
        tick = (tick + 1) % ticks;
        const double seconds = 0.016 * (tick + 1);
        const double started = processSeconds();
        const QRegion dirty = DistillOverlay::changedBetween(run, seconds - 0.016, seconds, false) +
                              DistillOverlay::changedBetween(run, seconds, seconds + 0.016, false);
        {
            QPainter painter(&frame);
            painter.setClipRegion(dirty);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(dirty.boundingRect(), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            DistillOverlay::drawRun(painter, run, seconds, false, accent, dirty.boundingRect());
        }
        benchmark::DoNotOptimize(frame.constBits());
        tickSeconds[tick] += processSeconds() - started;
        ++tickFrames[tick];
    }
    int slowest = 0;
    for (int i = 0; i < ticks; ++i)
        if (tickFrames[i] > 0 && tickSeconds[i] / tickFrames[i] > tickSeconds[slowest] / std::max(tickFrames[slowest], 1))
            slowest = i;
    state.counters["slowest_tick_ms"] = tickFrames[slowest] > 0 ? 1000 * tickSeconds[slowest] / tickFrames[slowest] : 0;
    state.counters["slowest_tick_s"] = 0.016 * (slowest + 1);
}
BENCHMARK(BM_PinchTick)
        ->Unit(benchmark::kMillisecond)
        ->ArgNames({"ratio", "snapshot"})
        ->Args({1, 1})
        ->Args({2, 2})
        ->MeasureProcessCPUTime();

// The process's resident memory in kilobytes, from /proc.
double residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

void BM_HundredRunsOnTimers(benchmark::State& state)
{
    Pools pools;
    TimerScheduler scheduler(qApp, pools);
    QWidget& column = pageColumn();
    DistillStage stage(scheduler, &column);
    stage.setPaperFrame(QRectF(0, 0, 1120, 740));
    stage.setCopyPoint(QPointF(1000, 800));
    DistillOverlay overlay(stage);
    traceStage = &stage;

    bench::Heartbeat heartbeat;
    std::vector<double> runWorsts;
    double afterTenth = 0;
    double afterFiftieth = 0;
    double afterLast = 0;
    // The heartbeat alone first, ten windows of about a run's length: what the machine's
    // load alone makes of it.
    std::vector<double> idleWorsts;
    for (auto _ : state) {
        heartbeat.start();
        for (int window = 0; window < 10; ++window) {
            QEventLoop idle;
            QTimer::singleShot(900, &idle, &QEventLoop::quit);
            idle.exec();
            idleWorsts.push_back(heartbeat.worst());
            heartbeat.reset();
        }
        timing->recording = true;
        for (int run = 1; run <= 100; ++run) {
            QEventLoop loop;
            const QMetaObject::Connection done = QObject::connect(&stage, &DistillStage::runChanged, &loop, [&] {
                if (!stage.run())
                    loop.quit();
            });
            stage.distill(DistillStage::Target::copy, false, false);
            if (stage.run())
                loop.exec();
            QObject::disconnect(done);
            runWorsts.push_back(heartbeat.worst());
            heartbeat.reset();
            if (run == 10)
                afterTenth = residentKilobytes();
            if (run == 50)
                afterFiftieth = residentKilobytes();
        }
        afterLast = residentKilobytes();
        timing->recording = false;
        heartbeat.stop();
    }
    std::sort(idleWorsts.begin(), idleWorsts.end());
    state.counters["idle_median_window_worst_ms"] = idleWorsts[idleWorsts.size() / 2];
    state.counters["idle_worst_ms"] = idleWorsts.back();
    std::sort(runWorsts.begin(), runWorsts.end());
    state.counters["worst_lateness_ms"] = runWorsts.back();
    state.counters["median_run_worst_ms"] = runWorsts[runWorsts.size() / 2];
    state.counters["runs_over_50ms"] =
        static_cast<double>(std::count_if(runWorsts.begin(), runWorsts.end(), [](double ms) { return ms > 50; }));
    state.counters["rss_after_10_MB"] = afterTenth / 1024;
    state.counters["rss_after_50_MB"] = afterFiftieth / 1024;
    state.counters["rss_after_100_MB"] = afterLast / 1024;
    state.counters["longest_event_ms"] = timing->longest;
    state.counters["longest_event_type"] = static_cast<double>(timing->longestType);
    state.counters["events_ms_per_run"] = timing->total / 100;
    state.SetLabel("longest event to " + timing->longestReceiver);
    state.counters["shadows_cached"] = PaperShadow::cachedCount();
    state.counters["landings"] = stage.landings();
}
BENCHMARK(BM_HundredRunsOnTimers)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication application(argc, argv);
    timing = &application;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
