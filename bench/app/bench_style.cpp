// Repainting the style kit's surfaces and controls once they are warm (shadows and grain
// cached): a paper card of a page's size and a four-segment control, on the offscreen
// platform. Targets: a paper card under 1 ms, the segmented control under 2 ms.

#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"
#include "app/style/PanelHeading.h"
#include "app/style/PaperSheet.h"
#include "app/style/Segments.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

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
