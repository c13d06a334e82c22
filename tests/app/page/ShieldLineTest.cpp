#include "app/page/ShieldLine.h"

#include "app/style/FontTable.h"

#include <QFontMetricsF>

#include <cmath>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

constexpr ShieldLine::Look breaking{FontRole::pageLine, 16, 22, 20, true};

}  // namespace

// A sentence too long for its line goes on under it, broken only between its items, so each
// item shows whole; one that fits stays on one line at the line's height.
TEST(ShieldLine, ASentenceTooLongForItsLineBreaksBetweenItsItems)
{
    const QString sentence = QStringLiteral("3 found: 1 card number, 1 bank account, 1 password.");
    const QFontMetricsF metrics(ostrel::font(FontRole::pageLine));
    const int whole = breaking.textLeft + static_cast<int>(std::ceil(metrics.horizontalAdvance(sentence)));
    struct Case {
        int width;
        QStringList lines;
    };
    const auto advance = [&metrics](const QString& text) { return static_cast<int>(std::ceil(metrics.horizontalAdvance(text))); };
    const int lastTwo = breaking.textLeft + advance(QStringLiteral("1 bank account, 1 password."));
    const Case cases[] = {
        {whole + 10, {sentence}},
        {whole - 10, {QStringLiteral("3 found: 1 card number, 1 bank account,"), QStringLiteral("1 password.")}},
        {lastTwo + 2, {QStringLiteral("3 found: 1 card number,"), QStringLiteral("1 bank account, 1 password.")}},
    };
    for (const Case& c : cases) {
        ShieldLine line(breaking, nullptr);
        line.show(sentence, true);
        line.resize(c.width, line.heightForWidth(c.width));
        EXPECT_EQ(line.shownLines(), c.lines) << c.width;
        for (const QString& shown : line.shownLines())
            EXPECT_LE(breaking.textLeft + advance(shown), c.width) << shown.toStdString();
        const int expectedHeight =
            breaking.height + static_cast<int>(std::ceil((c.lines.size() - 1) * metrics.lineSpacing()));
        EXPECT_EQ(line.heightForWidth(c.width), expectedHeight) << c.width;
    }
    // An item longer than a whole line gives way in its middle, on a line of its own.
    ShieldLine narrow(breaking, nullptr);
    narrow.show(sentence, true);
    narrow.resize(breaking.textLeft + advance(QStringLiteral("1 card num")), 60);
    const QStringList lines = narrow.shownLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(QChar(0x2026))) << lines[1].toStdString();
}
