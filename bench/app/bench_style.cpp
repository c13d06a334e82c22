// Repainting the style kit's surfaces and controls once they are warm (shadows and grain
// cached): a paper card of a page's size and a four-segment control, on the offscreen
// platform. Targets: a paper card under 1 ms, the segmented control under 2 ms.
// BM_KeptSurface: the surfaces a page's header and action bar repaint whenever what lies
// beneath them moves (a glass panel of the header's size, its cluster, a segment track, a
// hero and a secondary capsule), each drawn afresh (argument 0) or copied from its kept layer
// (argument 1), in processor time of every thread (the raster engine hands large fills to a
// pool of its own).

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"
#include "app/style/PanelHeading.h"
#include "app/style/PaperSheet.h"
#include "app/style/HeroButton.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/Segments.h"
#include "app/style/SurfacePainter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace ostrel;

void repaint(benchmark::State& state, QWidget& widget)
{
    QImage target(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&target);  // warm: shadows, grain and glyphs are cached from here on
    for (auto _ : state) {
        widget.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_PaperCardRepaint(benchmark::State& state)
{
    PaperSheet sheet(12);
    auto* layout = new QVBoxLayout(&sheet);
    layout->addWidget(new PanelHeading(QStringLiteral("Messages per week"), QStringLiteral("1,204 messages"), &sheet));
    layout->addStretch(1);
    sheet.resize(720, 480);
    sheet.show();
    repaint(state, sheet);
}
BENCHMARK(BM_PaperCardRepaint)->Unit(benchmark::kMicrosecond);

void BM_SegmentsRepaint(benchmark::State& state)
{
    Segments segments;
    segments.setItems({
        {QStringLiteral("day"), QStringLiteral("Day"), std::nullopt, std::nullopt},
        {QStringLiteral("week"), QStringLiteral("Week"), std::nullopt, std::nullopt},
        {QStringLiteral("month"), QStringLiteral("Month"), std::nullopt, std::nullopt},
        {QStringLiteral("all"), QStringLiteral("All messages"), std::nullopt, std::nullopt},
    });
    segments.setSelection(QStringLiteral("week"));
    segments.resize(segments.sizeHint());
    segments.show();
    repaint(state, segments);
}
BENCHMARK(BM_SegmentsRepaint)->Unit(benchmark::kMicrosecond);

void BM_KeptSurface(benchmark::State& state)
{
    const bool kept = state.range(1) != 0;
    const ColorScheme scheme = ColorScheme::light;
    const QColor accent = QColor(0xc8, 0x6b, 0x2c);
    std::function<void(QPainter&)> draw;
    switch (state.range(0)) {
    case 0:
        state.SetLabel("glass panel 754x190");
        draw = [&](QPainter& p) {
            const QRectF rect(12, 8, 754, 190);
            kept ? SurfacePainter::paintGlassPanel(p, rect, 20, scheme, false)
                 : SurfacePainter::paintGlassPanelUncached(p, rect, 20, scheme, false);
        };
        break;
    case 1:
        state.SetLabel("glass cluster 522x84");
        draw = [&](QPainter& p) {
            const QRectF rect(12, 8, 522, 84);
            kept ? SurfacePainter::paintGlassCluster(p, rect, scheme)
                 : SurfacePainter::paintGlassClusterUncached(p, rect, scheme);
        };
        break;
    case 2:
        state.SetLabel("segment track 363x30");
        draw = [&](QPainter& p) {
            const QRectF rect(12, 8, 363, 30);
            const QColor track = Color::controlTrack().resolved(scheme);
            if (kept) {
                SurfacePainter::paintCapsule(p, rect, track);
            } else {
                p.setRenderHint(QPainter::Antialiasing);
                p.fillPath(SurfacePainter::capsule(rect), track);
            }
        };
        break;
    case 3:
        state.SetLabel("hero capsule 150x34");
        draw = [&](QPainter& p) {
            const QRectF rect(12, 8, 150, 34);
            kept ? HeroButton::paintBackground(p, rect, accent, false, scheme)
                 : HeroButton::paintBackgroundAfresh(p, rect, accent, false, scheme);
        };
        break;
    default:
        state.SetLabel("secondary capsule 120x28");
        draw = [&](QPainter& p) {
            const QRectF rect(12, 8, 120, 28);
            kept ? SecondaryGlassButton::paintBackground(p, rect, false, false, scheme)
                 : SecondaryGlassButton::paintBackgroundAfresh(p, rect, false, false, scheme);
        };
        break;
    }
    QPixmapCache::clear();
    QImage target(800, 240, QImage::Format_ARGB32_Premultiplied);
    target.fill(Color::paperSheet().resolved(scheme));
    {
        QPainter warm(&target);
        draw(warm);
    }
    for (auto _ : state) {
        QPainter painter(&target);
        draw(painter);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_KeptSurface)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"surface", "kept"})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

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
