// One frame of the tour's stage at 2560 × 1440 on the offscreen platform: the scrim with a
// step's cut-out and the ring at rest, and a frame half-way through the glide between two
// steps (the cut-out between its two places, the ring arriving). Target: under 8 ms a frame.

#include "app/tour/TourStage.h"

#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"

#include "tools/shots/PictureClock.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ostrel;

void frame(benchmark::State& state, bool gliding)
{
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

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Motion::setInstant(true);
    setSystemColorScheme(ColorScheme::light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
