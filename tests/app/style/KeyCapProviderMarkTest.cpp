/*
 * Tests key caps, provider marks and the symbol table they draw on. Sizes are compared with the
 * font's own metrics, speech is read through Qt's accessibility interfaces, and drawn symbols are
 * painted into an image whose inked pixels are counted.
 */
#include "app/style/FontTable.h"
#include "app/style/KeyCap.h"
#include "app/style/ProviderMark.h"
#include "app/style/Symbols.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace ostrel;

TEST(KeyCap, IsAtLeast20By18AndGrowsWithItsLabel)
{
    const QFontMetricsF metrics(font(FontRole::keyCap));
    for (const char* label : {"L", "⌘", "", "esc", "Ctrl+Alt+Shift+T"}) {
        const QString text = QString::fromUtf8(label);
        const double width = metrics.horizontalAdvance(text);
        // Up to 10 pixels of text fit the 20-pixel minimum; wider text is rounded up and given 10
        // more. An advance of 23.4 makes 24 + 10 = 34, and the empty label, with an advance of 0,
        // stays at 20.
        const int expected = width <= 10 ? 20 : static_cast<int>(std::ceil(width)) + 10;
        const QSize size = KeyCap::capSize(text);
        EXPECT_EQ(size.width(), std::max(20, expected)) << label;
        EXPECT_GE(size.height(), 18) << label;
    }
    EXPECT_EQ(KeyCap::capSize(QStringLiteral("L")).width(), 20);
    EXPECT_GT(KeyCap::capSize(QStringLiteral("Ctrl+Alt+Shift+T")).width(), 60);
}

TEST(KeyCap, SpeaksOnlyItsSpokenText)
{
    KeyCap silent(QStringLiteral("esc"));
    KeyCap spoken(QStringLiteral("⌘L"), false, QStringLiteral("Meta Alt L"));
    // Both caps must be shown, because Qt reports a hidden widget as invisible and the spoken cap
    // would then fail for the wrong reason.
    silent.show();
    spoken.show();
    QAccessibleInterface* silentAccess = QAccessible::queryAccessibleInterface(&silent);
    QAccessibleInterface* spokenAccess = QAccessible::queryAccessibleInterface(&spoken);
    ASSERT_NE(silentAccess, nullptr);
    ASSERT_NE(spokenAccess, nullptr);
    // The cap without spoken text is marked invisible to assistive tools though it is on screen,
    // and gives no name, not even its label "esc".
    EXPECT_TRUE(silentAccess->state().invisible);
    EXPECT_EQ(silentAccess->text(QAccessible::Name), QString());
    EXPECT_FALSE(spokenAccess->state().invisible);
    EXPECT_EQ(spokenAccess->text(QAccessible::Name), QStringLiteral("Meta Alt L"));
}

TEST(ProviderMark, KnownIdsGetTheirMarkAndEverythingElseSparkles)
{
    struct Case {
        const char* id;
        const char* symbol;
    };
    // Ids match exactly: a capital letter or a trailing space is enough to get the sparkles, as do
    // the empty id and an unknown one.
    const Case cases[] = {
        {"chatgpt", Symbols::markOpenAI}, {"claude", Symbols::markClaude}, {"gemini", Symbols::markGemini},
        {"ChatGPT", Symbols::sparkles},   {"", Symbols::sparkles},         {"copilot", Symbols::sparkles},
        {"claude ", Symbols::sparkles},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProviderMark::symbolFor(QString::fromUtf8(c.id)), QLatin1String(c.symbol)) << c.id;
        EXPECT_FALSE(Symbols::icon(QLatin1String(c.symbol)).isNull()) << c.symbol;
    }
    ProviderMark mark(QStringLiteral("claude"));
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&mark);
    ASSERT_NE(access, nullptr);
    EXPECT_TRUE(access->state().invisible);
}

TEST(Symbols, EveryThemeSymbolIsInTheIconTheme)
{
    for (const Symbols::Entry& entry : Symbols::table()) {
        // An entry names one source out of three, a theme icon, an SVG or a drawing function. The
        // sum counts the pointers that are set, so both none and two fail.
        EXPECT_EQ((entry.themeIcon != nullptr ? 1 : 0) + (entry.svg != nullptr ? 1 : 0) + (entry.draw != nullptr ? 1 : 0), 1)
            << entry.name << " has one source";
        // Asked first: the kit points Qt at the icon theme on first use.
        EXPECT_FALSE(Symbols::icon(QLatin1String(entry.name)).isNull()) << entry.name;
        if (entry.themeIcon != nullptr) {
            EXPECT_TRUE(QIcon::hasThemeIcon(QLatin1String(entry.themeIcon))) << entry.name << " → " << entry.themeIcon;
        }
    }
    // An unknown name gives a null icon, which is what makes the isNull() checks above mean
    // something.
    EXPECT_TRUE(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
}

// The desktop's fonts have no circled "i", and its icon theme has no bolt (its nearest icon
// is a gauge): both are drawings of our own, and each has ink.
TEST(Symbols, TheBoltAndTheCircledIAreOurOwnDrawings)
{
    for (const char* name : {"bolt", "info.circle"}) {
        const auto found = Symbols::entry(QLatin1String(name));
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->themeIcon, nullptr) << name;
        // Starting from transparent, whatever alpha is found later was put there by the symbol.
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Symbols::paint(painter, QRectF(0, 0, 24, 24), QLatin1String(name), Qt::black);
        // The painter has to finish before the image's pixels are read.
        painter.end();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        // More than 30 of the 576 pixels must be over half opaque, so a few stray or faint pixels
        // don't pass as a drawing.
        EXPECT_GT(ink, 30) << name;
    }
}
