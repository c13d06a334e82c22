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

namespace {

// The ink of a symbol at 32 pixels: which pixels it covers.
std::vector<bool> ink(const char* name)
{
    const QImage image = painted(name, Qt::black, 32, 1.0);
    std::vector<bool> covered;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered.push_back(qAlpha(image.pixel(x, y)) > 100);
    return covered;
}

}  // namespace

// One table holds every symbol the views draw, so a name looks the same in the page, in
// Quick Copy, in Settings and in menus; and the names that mean different things (the kinds
// of sensitive data, the export formats, the states of a status line) never share a
// drawing, nor borrow one that says something else.
TEST(SymbolsPaint, EveryNameTheViewsUseIsInTheOneTableWithADrawingOfItsOwn)
{
    const char* used[] = {
        "checkmark.circle.fill", "exclamationmark.circle.fill", "exclamationmark.circle", "exclamationmark.shield.fill",
        "checkmark.shield.fill", "chevron.up", "chevron.down", "chevron.left", "chevron.right", "xmark",
        "xmark.circle.fill", "text.bubble", "lock.shield", "arrow.clockwise", "hourglass", "text.cursor",
        "calendar.badge.exclamationmark",
    };
    for (const char* name : used)
        EXPECT_TRUE(Symbols::entry(QLatin1String(name)).has_value()) << name << " is drawn outside the kit's table";

    const char* distinct[] = {
        // The kinds of sensitive data.
        "person.text.rectangle", "creditcard", "bitcoinsign.circle", "key.horizontal", "lock.rectangle",
        "building.columns", "person.crop.rectangle",
        // The export formats.
        "doc.plaintext", "doc", "tablecells", "tablecells.fill", "doc.richtext", "curlybraces",
        // A status line's states.
        "exclamationmark.circle.fill", "checkmark.circle.fill", "exclamationmark.shield.fill", "checkmark.shield.fill",
        "hourglass", "exclamationmark.triangle",
        // What the icon theme drew for some of them: a new contact, a calculator, a house.
        "person.crop.circle",
    };
    std::map<const char*, std::vector<bool>> drawn;
    for (const char* name : distinct) {
        ASSERT_TRUE(Symbols::entry(QLatin1String(name)).has_value()) << name;
        drawn[name] = ink(name);
    }
    for (size_t i = 0; i < std::size(distinct); ++i)
        for (size_t j = i + 1; j < std::size(distinct); ++j) {
            const std::vector<bool>& a = drawn[distinct[i]];
            const std::vector<bool>& b = drawn[distinct[j]];
            int either = 0;
            int one = 0;
            for (size_t k = 0; k < a.size(); ++k) {
                either += (a[k] || b[k]) ? 1 : 0;
                one += (a[k] != b[k]) ? 1 : 0;
            }
            EXPECT_GE(one * 10, either) << distinct[i] << " and " << distinct[j] << " look alike (" << one << " of "
                                       << either << " pixels differ)";
        }
}
