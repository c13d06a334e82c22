// The blurred paper shadows: their colour, their softened edge and which blurs share one
// cached image.

#include "app/paper/PaperShadow.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ostrel {
namespace {

QPainterPath square(double side)
{
    QPainterPath path;
    path.addRect(QRectF(0, 0, side, side));
    return path;
}

// The pixel at `point` of the outline's coordinates.
QRgb pixelAt(const PaperShadow::Image& shadow, const QPointF& point)
{
    // The image begins at topLeft, which lies outside the outline by the blur's margin. With a
    // margin of 4 at ratio 2, point 30 is read at pixel (30 + 4) × 2 = 68.
    const QPointF device = (point - shadow.topLeft) * shadow.image.devicePixelRatio();
    return shadow.image.pixel(static_cast<int>(device.x()), static_cast<int>(device.y()));
}

// The centre lies further from the edges than the blur reaches, so its coverage is full and only
// the colour's own alpha counts: red 200 at alpha 128 is stored as 100.
TEST(PaperShadow, FillsWithTheColourPremultiplied)
{
    PaperShadow::clearCache();
    const QColor color(200, 40, 10, 128);
    for (const double ratio : {1.0, 2.0}) {
        const PaperShadow::Image shadow = PaperShadow::of(square(60), 3, color, ratio);
        ASSERT_FALSE(shadow.image.isNull()) << "ratio " << ratio;
        EXPECT_EQ(pixelAt(shadow, {30, 30}), qPremultiply(color.rgba())) << "ratio " << ratio;
    }
}

TEST(PaperShadow, EveryBlurAboveZeroSoftensTheEdge)
{
    struct Case {
        double blur;
        double ratio;
        bool soft;
    };
    // A blur of 0.2 at ratio 1 gives a box of 0.07 pixels, and 0.35 at ratio 2 one of 0.23. Both
    // would round to no blur at all, so the box is held at one pixel or more; only a blur of zero
    // keeps the edge hard.
    const Case cases[] = {{0, 1, false}, {0, 2, false}, {0.2, 1, true}, {0.35, 2, true}, {6, 2, true}};
    for (const Case& c : cases) {
        PaperShadow::clearCache();
        const PaperShadow::Image shadow = PaperShadow::of(square(40), c.blur, Qt::black, c.ratio);
        ASSERT_FALSE(shadow.image.isNull()) << "blur " << c.blur << " ratio " << c.ratio;
        // Just outside the square's left edge, half way down.
        const QPointF outside(-0.5 / c.ratio, 20);
        EXPECT_EQ(qAlpha(pixelAt(shadow, outside)) > 0, c.soft) << "blur " << c.blur << " ratio " << c.ratio;
    }
}

// The box is blur × ratio / 3, rounded to whole device pixels: 24.6 at ratio 2 gives 16.4 and so
// 16, while 26 gives 17.3 and so 17.
TEST(PaperShadow, BlursThatRoundToOneBoxShareOneImage)
{
    struct Case {
        double first;
        double second;
        double ratio;
        int kept;
    };
    const Case cases[] = {
        {24.0, 24.6, 2, 1},  // one box of 16 device pixels
        {24.0, 26.0, 2, 2},  // 16 against 17
        {9.5, 10.4, 1, 1},   // one box of 3
        {9.5, 11.0, 1, 2},   // 3 against 4
        {24.0, 24.0, 1, 1},
    };
    for (const Case& c : cases) {
        // The cache is shared by all tests, so each case empties it to count from zero.
        PaperShadow::clearCache();
        const PaperShadow::Image first = PaperShadow::of(square(100), c.first, Qt::black, c.ratio);
        const PaperShadow::Image second = PaperShadow::of(square(100), c.second, Qt::black, c.ratio);
        EXPECT_EQ(PaperShadow::cachedCount(), c.kept) << c.first << " and " << c.second << " at " << c.ratio;
        if (c.kept == 1) {
            // Equality of images compares pixels, so it shows that the results agree; the count
            // above shows that just one was kept.
            EXPECT_EQ(first.image, second.image) << c.first << " and " << c.second << " at " << c.ratio;
        }
    }
    PaperShadow::clearCache();
}

TEST(PaperShadow, SmallShadowsAreMadeEachTimeAndLargeOnesKept)
{
    struct Case {
        double side;
        double ratio;
        bool kept;
    };
    // A blur of 3 points adds 4 points of margin on each side.
    const Case cases[] = {{24, 2, false}, {24, 1, false}, {40, 2, true}, {80, 1, false}, {90, 1, true}};
    for (const Case& c : cases) {
        PaperShadow::clearCache();
        const PaperShadow::Image shadow = PaperShadow::of(square(c.side), 3, Qt::black, c.ratio);
        EXPECT_FALSE(shadow.image.isNull()) << c.side << " at " << c.ratio;
        EXPECT_EQ(qAlpha(pixelAt(shadow, {c.side / 2, c.side / 2})), 255) << c.side << " at " << c.ratio;
        EXPECT_EQ(PaperShadow::cachedCount(), c.kept ? 1 : 0) << c.side << " at " << c.ratio;
    }
    PaperShadow::clearCache();
}

// Three box blurs across and down, each pixel the mean of the box around it rounded down,
// one line at a time: the plain reading of the style kit's mask blur.
void plainBlur(std::vector<uint8_t>& pixels, int width, int height, double blur)
{
    // The blur is in device pixels here, and a radius below one is raised to one.
    const int radius = std::max(1, static_cast<int>(std::lround(blur / 3)));
    const int window = 2 * radius + 1;
    // Even passes run along the rows and odd ones down the columns, three of each.
    for (int pass = 0; pass < 6; ++pass) {
        const bool across = pass % 2 == 0;
        const int length = across ? width : height;
        const int lines = across ? height : width;
        for (int l = 0; l < lines; ++l) {
            // Reaches pixel i of line l, whether that line is a row or a column, so one loop
            // serves both directions.
            const auto at = [&](int i) -> uint8_t& {
                return across ? pixels[static_cast<size_t>(l) * width + i] : pixels[static_cast<size_t>(i) * width + l];
            };
            // The sums read this copy, because at(i) overwrites the line while later pixels still
            // need the old values.
            std::vector<int> line(static_cast<size_t>(length));
            for (int i = 0; i < length; ++i)
                line[static_cast<size_t>(i)] = at(i);
            for (int i = 0; i < length; ++i) {
                int sum = 0;
                // The box is cut off at the ends of the line, yet the sum is still divided by the
                // full window, so everything beyond the image counts as empty.
                for (int j = std::max(0, i - radius); j <= std::min(length - 1, i + radius); ++j)
                    sum += line[static_cast<size_t>(j)];
                // Whole-number division rounds down on every pass: with radius 1, the values 255,
                // 255 and 0 give 170.
                at(i) = static_cast<uint8_t>(sum / window);
            }
        }
    }
}

// The shadow made the plain way: the outline's coverage in an alpha-only image, blurred box
// by box, each coverage given the colour's alpha.
QImage plainShadow(const QPainterPath& outline, const QPointF& topLeft, QSize size, double ratio, double blur,
                   const QColor& color)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The inner scope ends the painter before the mask's pixels are read.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        // Applied after the scale, so the shift is in points and brings topLeft to pixel (0, 0).
        painter.translate(-topLeft);
        painter.fillPath(outline, Qt::black);
    }
    const int width = size.width();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * size.height());
    // Copied row by row, since QImage pads its scan lines to four bytes while the vector is
    // packed.
    for (int y = 0; y < size.height(); ++y)
        std::copy_n(mask.constScanLine(y), width, pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    plainBlur(pixels, width, size.height(), blur);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb base = color.rgba();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < width; ++x) {
            // Multiplied before dividing, then rounded down: alpha 120 at coverage 128 gives 60.
            // Another order or rounding could miss by one, which the exact comparison would catch.
            const int alpha = qAlpha(base) * pixels[static_cast<size_t>(y) * width + x] / 255;
            image.setPixel(x, y, qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), alpha)));
        }
    return image;
}

// Compares the shadow with the slow reference above, without tolerance, so a faster blur must keep
// the same rounding on each pass.
TEST(PaperShadow, IsThePlainWayMadeShadowPixelForPixel)
{
    QPainterPath card;
    card.addRoundedRect(QRectF(3.3, 7.7, 121.4, 63.2), 9, 9);
    // Turns the card by 10 degrees about (60, 40), which gives slanted, partly covered edges.
    QPainterPath turned = QTransform().translate(60, 40).rotate(-10).translate(-60, -40).map(card);
    QPainterPath ring;
    ring.addEllipse(QRectF(0.4, 0.6, 70, 70));
    // Under the path's default odd-even fill the inner ellipse becomes a hole.
    ring.addEllipse(QRectF(20.4, 20.6, 30, 30));
    QPainterPath sliver;
    sliver.addRect(QRectF(0, 0, 180, 1.5));
    struct Case {
        const char* name;
        QPainterPath outline;
        double blur;
        double ratio;
        QColor color;
    };
    const Case cases[] = {
        {"card, wide blur", card, 13.5, 2, QColor(20, 10, 0, 70)},
        {"turned card, box of one", turned, 1.4, 2, QColor(0, 0, 0, 40)},
        {"turned card at one", turned, 7, 1, QColor(60, 40, 30, 255)},
        {"ring with a hole", ring, 4.5, 2, QColor(0, 0, 0, 120)},
        {"sliver thinner than its box", sliver, 9, 2, QColor(0, 0, 0, 90)},
        {"card at a fractional ratio", card, 5, 1.5, QColor(0, 0, 0, 200)},
    };
    for (const Case& c : cases) {
        PaperShadow::clearCache();
        const PaperShadow::Image shadow = PaperShadow::of(c.outline, c.blur, c.color, c.ratio);
        ASSERT_FALSE(shadow.image.isNull()) << c.name;
        // The box is worked out in device pixels and handed on as three times its size, so that
        // plainBlur's division by 3 returns the same whole number. Blur 13.5 at ratio 2 gives 9,
        // passed as 27; blur 5 at ratio 1.5 gives 2.5, which lround takes up to 3.
        const long box = std::max(1L, std::lround(c.blur * c.ratio / 3));
        const QImage plain = plainShadow(c.outline, shadow.topLeft, shadow.image.size(), c.ratio,
                                         static_cast<double>(box) * 3, c.color);
        QImage made = shadow.image;
        // The plain image has no ratio set, so the copy is brought to 1 as well; shadow.image
        // keeps its own.
        made.setDevicePixelRatio(1);
        EXPECT_TRUE(made == plain) << c.name;
    }
    PaperShadow::clearCache();
}

}  // namespace
}  // namespace ostrel
