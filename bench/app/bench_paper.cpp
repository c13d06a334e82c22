// The paper pictures and the distill effect: one frame of the welcome picture at a 300-point
// hero on a 2× screen while it lands (target under 8 ms), the snapshot and copper silhouette
// of a 1120 × 740 page (under 25 ms), and one frame of the pinch (under 12 ms).

#include "app/paper/DistillOverlay.h"
#include "app/paper/DistillStage.h"
#include "app/paper/SetupScenes.h"
#include "app/style/Motion.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

using namespace ostrel;

namespace {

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

void BM_SceneFrameWhileLanding(benchmark::State& state)
{
    StillClock clock;
    Motion::setInstant(false);
    WelcomeScene scene(clock, 300);
    scene.resize(900, 300);
    scene.appear();
    QImage frame(1800, 600, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    int step = 0;
    for (auto _ : state) {
        // A new moment of the landing each frame, so blurs change as they do on screen.
        clock.now_ += std::chrono::milliseconds(16);
        if (++step % 60 == 0)
            clock.now_ -= std::chrono::milliseconds(16 * 60);
        frame.fill(Qt::transparent);
        scene.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_SceneFrameWhileLanding)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_SnapshotAndSilhouette)->Unit(benchmark::kMillisecond);

void BM_PinchFrame(benchmark::State& state)
{
    StillClock clock;
    DistillStage stage(clock, &pageColumn());
    stage.setPaperFrame(QRectF(0, 0, 1120, 740));
    stage.setCopyPoint(QPointF(1000, 800));
    stage.distill(DistillStage::Target::copy, false, false);
    QImage frame(1120, 800, QImage::Format_ARGB32_Premultiplied);
    double progress = 0;
    for (auto _ : state) {
        progress = progress >= 0.95 ? 0.05 : progress + 0.05;
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        DistillOverlay::drawPinch(painter, *stage.run(), progress);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PinchFrame)->Unit(benchmark::kMillisecond);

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
