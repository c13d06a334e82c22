// An image doubled in size ahead of drawing: the same pixels as the raster engine's own
// smooth stretch to twice the size, whole or band by band.

#include "app/paper/SmoothDouble.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ostrel {
namespace {

// Premultiplied pixels of every kind: clear, translucent and opaque, in random colours.
QImage speckled(QSize size, unsigned seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int kind = static_cast<int>(random() % 4);
            const int alpha = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<int>(random() % 256);
            const auto channel = [&] { return alpha == 0 ? 0 : static_cast<int>(random() % (alpha + 1)); };
            const int red = channel();
            const int green = channel();
            image.setPixel(x, y, qRgba(red, green, channel(), alpha));
        }
    }
    return image;
}

// Opaque dark stripes a pixel wide on a clear ground, touching every edge: where a stretch
// that does not hold its edges, or leans the wrong way, shows at once.
QImage striped(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if ((x + 2 * y) % 3 == 0)
                image.setPixel(x, y, qRgba(30, 40, 60, 255));
    return image;
}

// What the engine draws for `image` stretched smoothly to twice its size.
QImage drawnDoubled(const QImage& image)
{
    QImage out(image.size() * 2, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(out.size())), image);
    return out;
}

// The largest difference in any channel of any pixel, and where.
std::pair<int, QPoint> largestDifference(const QImage& a, const QImage& b)
{
    std::pair<int, QPoint> largest{0, QPoint()};
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > largest.first)
                largest = {d, QPoint(x, y)};
        }
    }
    return largest;
}

struct Source {
    const char* name;
    QImage image;
};

std::vector<Source> sources()
{
    // Widths on either side of the four and eight pixels done at once, and single rows and
    // columns.
    return {{"one pixel", speckled({1, 1}, 1)},        {"a row", speckled({9, 1}, 2)},
            {"a column", speckled({1, 7}, 3)},          {"four by four", speckled({4, 4}, 4)},
            {"five by three", speckled({5, 3}, 5)},     {"speckled 37 x 29", speckled({37, 29}, 6)},
            {"stripes 8 x 8", striped({8, 8})},         {"stripes 23 x 11", striped({23, 11})},
            {"speckled 16 x 3", speckled({16, 3}, 10)}};
}

TEST(SmoothDouble, MakesThePixelsOfTheEnginesSmoothStretch)
{
    // Every pixel the same as the engine's own: its weights and its rounding, at the edges
    // too, four pixels at a time and one at a time.
    for (const Source& source : sources()) {
        const QImage expected = drawnDoubled(source.image);
        for (const auto& [lanes, how] : {std::pair{SmoothDouble::Lanes::widest, "as many at a time as can be"},
                                         std::pair{SmoothDouble::Lanes::four, "four at a time"},
                                         std::pair{SmoothDouble::Lanes::one, "one at a time"}}) {
            SCOPED_TRACE(testing::Message() << source.name << ", " << how);
            const QImage doubled = SmoothDouble::of(source.image, lanes);
            ASSERT_EQ(doubled.size(), source.image.size() * 2);
            const auto [difference, where] = largestDifference(doubled, expected);
            EXPECT_EQ(difference, 0) << "at " << where.x() << ", " << where.y();
        }
    }
}

TEST(SmoothDouble, ABandFromAnyRowIsThoseRowsOfTheWhole)
{
    // Bands of a few rows, starting on even and odd rows, the last one running past the end:
    // each holds the whole image's rows from its first, and says how many it filled.
    const QImage image = speckled({13, 9}, 7);
    const QImage whole = SmoothDouble::of(image);
    struct Case {
        int top;
        int height;
        int written;
    };
    for (const Case c : {Case{0, 4, 4}, Case{3, 5, 5}, Case{14, 6, 4}, Case{17, 3, 1}, Case{18, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << "rows from " << c.top << ", " << c.height << " of them");
        QImage band(whole.width(), c.height, QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        ASSERT_EQ(SmoothDouble::rowsInto(image, c.top, band), c.written);
        if (c.written > 0) {
            EXPECT_EQ(band.copy(0, 0, band.width(), c.written), whole.copy(0, c.top, whole.width(), c.written));
        }
    }
}

TEST(SmoothDouble, LeavesWhatItCannotDoubleAlone)
{
    QImage band(8, 4, QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::red);
    const QImage other = speckled({4, 4}, 8).convertToFormat(QImage::Format_RGB32);
    const QImage narrow = speckled({5, 4}, 9);
    EXPECT_TRUE(SmoothDouble::of(QImage()).isNull());
    EXPECT_TRUE(SmoothDouble::of(other).isNull());
    EXPECT_EQ(SmoothDouble::rowsInto(other, 0, band), 0);
    EXPECT_EQ(SmoothDouble::rowsInto(narrow, 0, band), 0);
    EXPECT_EQ(band.pixel(0, 0), QColor(Qt::red).rgba());
}

}  // namespace
}  // namespace ostrel
