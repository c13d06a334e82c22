/*
 * Checks the bar layer that BinsChart paints against a plain reference drawing, and checks when a
 * layer it has kept may be used again. The first test compares the two pixel by pixel over several
 * bar spacings, pixel ratios and colours. The second draws a base key, changes one part of it and
 * asks the same chart again, looking at both its draw count and its picture. Both take their bins
 * from one repeatable pattern, so a failure comes back with the same bars.
 */
#include "app/timeline/BinsChart.h"

#include "app/timeline/TimelineFixture.h"
#include "app/timeline/TimelineGeometry.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace ostrel::test {
namespace {

class BinsChartTest : public TimelineTest {};

// The bars as one filled path, blended over a transparent image: how the layer must look.
QImage onePathOf(const BinsChart::Key& key)
{
    // The image is sized in device pixels while the bars below are placed in logical ones: 300 by
    // 72 at a ratio of 1.5 makes 450 by 108. The ratio has to be set before the painter opens, so
    // that the painter scales by it.
    QImage image((QSizeF(key.size) * key.pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(key.color));
    const double top = TimelineGeometry::barScaleTop(key.peak);
    QPainterPath bars;
    for (const TimelineBin& bin : key.bins) {
        const double h = TimelineGeometry::barHeight(bin.messages, key.peak);
        if (h <= 0)
            continue;
        const TimelineGeometry::Span x = TimelineGeometry::xRange(TimelineGeometry::xBounds(bin, key.bins.size()),
                                                                  key.domain, key.size.width());
        // Heights are a share of the scale's top, so a bar as high as `top` fills the layer; rows
        // count downwards, so each bar starts at the layer's height less its own.
        const qreal height = key.size.height() * h / top;
        const QRectF rect(x.lo, key.size.height() - height, x.hi - x.lo, height);
        // The radius never exceeds half a side: a bar 2 wide gets at most 1, not 1.5.
        const qreal radius = std::min({1.5, rect.width() / 2, rect.height() / 2});
        bars.addRoundedRect(rect, radius, radius);
    }
    // One fill joins the coverage of all bars before blending. Two bars that each cover half a
    // pixel at alpha 77 give 77 here; filled one after the other they would give about 71.
    painter.drawPath(bars);
    return image;
}

// Bins with uneven counts and some empty ones, which draw no bar.
ConversationTimeline unevenTimeline(int bins)
{
    std::vector<int64_t> messages;
    // Bins 3, 10, 17 and so on are empty; the others hold 1 to 400, such as 1, 38 and 75 for the
    // first three.
    for (int i = 0; i < bins; ++i)
        messages.push_back(i % 7 == 3 ? 0 : 1 + (i * 37) % 400);
    return timelineOf(messages);
}

TEST_F(BinsChartTest, ALayerLooksExactlyAsItsBarsFilledAsOnePath)
{
    struct Case {
        const char* what;
        int bins;
        QSize size;
        qreal pixelRatio;
    };
    // Neighbouring bars are whole pixels apart, share pixels, or are apart only in device
    // pixels; with a translucent and an opaque colour each.
    const Case cases[] = {
        {"bars far apart", 12, {600, 60}, 1},
        {"bars sharing pixels", 240, {200, 50}, 1},
        {"bars sharing some pixels", 120, {300, 72}, 1},
        {"the same bars apart in device pixels", 120, {300, 72}, 2},
        {"a fractional pixel ratio", 120, {300, 72}, 1.5},
        {"a few hundred bars", 230, {900, 72}, 1},
    };
    const QRgb colors[] = {qRgba(120, 120, 128, 77), qRgb(0, 122, 255)};
    for (const Case& c : cases) {
        const ConversationTimeline timeline = unevenTimeline(c.bins);
        for (const QRgb color : colors) {
            const BinsChart::Key key{timeline.bins, timeline.peak, timeline.domain(), c.size, c.pixelRatio, color};
            const QImage expected = onePathOf(key);
            BinsChart chart;
            const QImage drawn = chart.layer(key).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Stops here on a mismatch, since the loops below read both images at the same
            // coordinates.
            ASSERT_EQ(drawn.size(), expected.size()) << c.what;
            int differing = 0;
            int painted = 0;
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    differing += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
                    painted += qAlpha(expected.pixel(x, y)) > 0 ? 1 : 0;
                }
            }
            // Two blank images would also match, so the reference must have painted something.
            EXPECT_GT(painted, 0) << c.what;
            EXPECT_EQ(differing, 0) << c.what << ", colour " << std::hex << color;
        }
    }
}

QImage imageOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(BinsChartTest, AKeptLayerIsDrawnAgainWhenAnythingItShowsChanges)
{
    const ConversationTimeline timeline = unevenTimeline(30);
    const BinsChart::Key base{timeline.bins, timeline.peak, timeline.domain(), {300, 60}, 1, qRgb(0, 122, 255)};
    struct Case {
        const char* what;
        std::function<void(BinsChart::Key&)> change;
        bool drawnAgain;
    };
    const Case cases[] = {
        {"nothing", [](BinsChart::Key&) {}, false},
        {"a bin's count", [](BinsChart::Key& key) { key.bins[4].messages += 150; }, true},
        {"the peak", [](BinsChart::Key& key) { key.peak *= 2; }, true},
        {"the domain", [](BinsChart::Key& key) { key.domain.upper = at(60); }, true},
        {"the width", [](BinsChart::Key& key) { key.size.rwidth() += 1; }, true},
        {"the height", [](BinsChart::Key& key) { key.size.rheight() -= 10; }, true},
        {"the pixel ratio", [](BinsChart::Key& key) { key.pixelRatio = 2; }, true},
        {"the colour, as with another scheme", [](BinsChart::Key& key) { key.color = qRgb(10, 132, 255); }, true},
    };
    for (const Case& c : cases) {
        // A new chart for each case starts the draw count afresh: one draw for the base key, and a
        // second only if the change calls for it.
        BinsChart chart;
        chart.layer(base);
        BinsChart::Key changed = base;
        c.change(changed);
        const QImage drawn = imageOf(chart.layer(changed));
        EXPECT_EQ(chart.draws(), c.drawnAgain ? 2 : 1) << c.what;
        BinsChart fresh;
        // The count alone can't tell what was drawn, so the picture must also equal that of a
        // chart that never saw the base key.
        EXPECT_EQ(drawn, imageOf(fresh.layer(changed))) << c.what << ": the kept layer shows the old key";
    }
}

}  // namespace
}  // namespace ostrel::test
