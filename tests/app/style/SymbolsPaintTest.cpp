#include "app/style/Symbols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

using namespace ostrel;

namespace {

// The symbol painted into a square image of `side` points at `ratio` device pixels a point.
QImage painted(const char* name, QColor color, int side, double ratio)
{
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Symbols::paint(painter, QRectF(0, 0, side, side), QLatin1String(name), color);
    painter.end();
    return image;
}

// Every fully covered pixel has `color`, and there is at least one.
testing::AssertionResult drawnIn(const QImage& image, QColor color)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) != 255)
                continue;
            ++covered;
            if ((pixel & 0xffffff) != (color.rgb() & 0xffffff))
                return testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << pixel;
        }
    if (covered == 0)
        return testing::AssertionFailure() << "nothing fully covered";
    return testing::AssertionSuccess();
}

}  // namespace

// The header's segments repaint their symbols on every change of the page: a repaint must
// be a blit of a kept drawing, and each name, colour and size in device pixels its own.
TEST(SymbolsPaint, ARepaintDrawsTheKeptImageAndEachNameColourAndSizeHasItsOwn)
{
    const QColor red(200, 30, 40);
    const QColor blue(20, 60, 220);
    struct Case {
        const char* name;
        QColor color;
        int side;
        double ratio;
        bool drawsAnew;
    };
    const Case cases[] = {
        {Symbols::markClaude, red, 20, 1.0, true},
        {Symbols::markClaude, red, 20, 1.0, false},
        {Symbols::markClaude, blue, 20, 1.0, true},
        {Symbols::markClaude, red, 32, 1.0, true},
        // The same device pixels as 32 points at 1×.
        {Symbols::markClaude, red, 16, 2.0, false},
        {Symbols::markGemini, red, 20, 1.0, true},
        {Symbols::markGemini, blue, 20, 1.0, true},
        {Symbols::markClaude, blue, 20, 1.0, false},
        {Symbols::chevronDown, red, 20, 1.0, true},
        {Symbols::chevronDown, red, 20, 1.0, false},
        {Symbols::chevronDown, blue, 20, 1.0, true},
    };
    // The first picture of each name, colour and device size.
    std::map<std::tuple<std::string, QRgb, int>, QImage> first;
    for (const Case& c : cases) {
        const std::size_t before = Symbols::renderCount();
        const QImage image = painted(c.name, c.color, c.side, c.ratio);
        const std::string what = std::string(c.name) + " " + c.color.name().toStdString() + " " +
                                 std::to_string(c.side) + "@" + std::to_string(c.ratio);
        EXPECT_EQ(Symbols::renderCount() - before, c.drawsAnew ? 1u : 0u) << what;
        EXPECT_TRUE(drawnIn(image, c.color)) << what;
        const auto key = std::make_tuple(std::string(c.name), c.color.rgba(), image.width());
        if (const auto seen = first.find(key); seen != first.end()) {
            // Compared as plain pixels: the two images differ only in their device ratio.
            QImage plain = image;
            plain.setDevicePixelRatio(seen->second.devicePixelRatio());
            EXPECT_EQ(plain, seen->second) << what;
        } else
            first.emplace(key, image);
    }
}
