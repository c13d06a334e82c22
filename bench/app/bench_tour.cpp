// One frame of the tour's stage at 2560 × 1440 on the offscreen platform: the scrim with a
// step's cut-out and the ring at rest, and a frame half-way through the glide between two
// steps (the cut-out between its two places, the ring arriving). Target: under 8 ms a frame.

#include "app/tour/TourStage.h"

#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"

#include "app/platform/Scheduler.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>

namespace {

using namespace ostrel;

// Time stands where the benchmark puts it; nothing scheduled fires by itself.
class StandingClock final : public Scheduler, public SteadyClock {
public:
    using Duration = SteadyClock::Duration;
    using TimePoint = SteadyClock::TimePoint;

    SteadyClock& clock() override { return *this; }
    Date currentDate() const override { return Date{1'800'000'000.0}; }
    Handle schedule(Duration delay, std::function<void()> callback) override
    {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        timers_.emplace(now_ + delay, Timer{std::move(callback), cancelled});
        return Handle(cancelled);
    }
    TimePoint now() const override { return now_; }
    using Scheduler::now;
    void sleepUntil(TimePoint, std::stop_token) override {}

    void advance(Duration by)
    {
        const TimePoint end = now_ + by;
        while (!timers_.empty() && timers_.begin()->first <= end) {
            auto first = timers_.begin();
            now_ = first->first;
            Timer timer = std::move(first->second);
            timers_.erase(first);
            if (!timer.cancelled->load())
                timer.callback();
        }
        now_ = end;
    }

private:
    struct Timer {
        std::function<void()> callback;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    TimePoint now_{std::chrono::seconds(1000)};
    std::multimap<TimePoint, Timer> timers_;
};

void frame(benchmark::State& state, bool gliding)
{
    StandingClock clock;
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
        clock.advance(std::chrono::milliseconds(160));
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
