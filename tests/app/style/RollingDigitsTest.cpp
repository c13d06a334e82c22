/*
 * Checks how a changing text is split into places, how those places move over time, and how the
 * label built on them sizes itself. The first test compares the result of RollingDigits::arrange()
 * with written-out pairs; the others set texts and read glyphs or widths, stepping a test clock
 * where time matters. Motion's switches are shared state, so RollingTest puts them in a known
 * position before each test.
 */
#include "app/style/Motion.h"
#include "app/style/RollingDigits.h"
#include "app/style/RollingNumber.h"

#include "app/support/AnimationClock.h"

#include <QFont>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Direction = RollingDigits::Direction;

// The places of a roll written as "from>to" per place, "_" for no character.
std::string places(const QString& from, const QString& to)
{
    std::string out;
    for (const RollingDigits::Slot& slot : RollingDigits::arrange(from, to)) {
        if (!out.empty())
            out += ' ';
        // A null QChar marks a place that exists in one text only, written "_"; a real space stays
        // a space, so "  >  " in the table is a space kept as a space between two separators.
        out += slot.from.isNull() ? QStringLiteral("_").toStdString() : QString(slot.from).toStdString();
        out += '>';
        out += slot.to.isNull() ? QStringLiteral("_").toStdString() : QString(slot.to).toStdString();
    }
    return out;
}

TEST(RollingDigits, NumbersLineUpAtTheirLastDigitAndWordsAtTheirFirst)
{
    struct Case {
        const char* from;
        const char* to;
        const char* places;
    };
    // In the first case 9 and 10 meet at their last digit, so 9 becomes 0 and the 1 arrives in a
    // place of its own; " of 12" then stays paired with itself.
    const Case cases[] = {
        {"9 of 12", "10 of 12", "_>1 9>0  >  o>o f>f  >  1>1 2>2"},
        {"999 messages", "1,000 messages",
         "_>1 _>, 9>0 9>0 9>0  >  m>m e>e s>s s>s a>a g>g e>e s>s"},
        {"Mar 5 to Apr 7", "Mar 5 to Apr 12", "M>M a>a r>r  >  5>5  >  t>t o>o  >  A>A p>p r>r  >  _>1 7>2"},
        // A comma that is not between digits is a word's, not the number's.
        {"3, 4", "3, 5", "3>3 ,>,  >  4>5"},
        // Texts of different shapes line up at the start.
        {"Loading", "3 messages", "L>3 o>  a>m d>e i>s n>s g>a _>g _>e _>s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(places(QString::fromUtf8(c.from), QString::fromUtf8(c.to)), c.places) << c.from << " → " << c.to;
}

class RollingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setInstant(false);
        Motion::setReduceMotion(false);
        Motion::setKeyEventProbe({});
    }
    void TearDown() override
    {
        Motion::setReduceMotion(false);
        Motion::setKeyEventProbe({});
    }

    // The glyphs of the one place that changes, the leaving one first.
    static std::vector<RollingDigits::Glyph> moving(const RollingDigits& digits, const QFont& font)
    {
        // Picks by character, so it only works for texts where 4 and 5 occur nowhere but in the
        // changing place; the order is the one glyphs() gives.
        std::vector<RollingDigits::Glyph> out;
        for (const RollingDigits::Glyph& glyph : digits.glyphs(QRectF(0, 0, 200, 40), Qt::AlignLeft, font))
            if (glyph.character == u'4' || glyph.character == u'5')
                out.push_back(glyph);
        return out;
    }

    test::AnimationClock clock_;
    QFont font_{QStringLiteral("DejaVu Sans"), 12};
};

TEST_F(RollingTest, AChangedDigitRollsInTheAskedDirectionAndComesToRest)
{
    struct Case {
        Direction direction;
        double arrivingFrom;  // the sign of the arriving digit's offset at the start
    };
    for (const Case& c : {Case{Direction::up, +1}, Case{Direction::down, -1}}) {
        RollingDigits digits;
        digits.setText(QStringLiteral("4 messages"));
        digits.setText(QStringLiteral("5 messages"), c.direction);
        clock_.advance(16);
        ASSERT_TRUE(digits.rolling());
        // The last glyph belongs to the unchanged word, so its height serves as the resting line
        // for the digits.
        const double rest = digits.glyphs(QRectF(0, 0, 200, 40), Qt::AlignLeft, font_).back().at.y();
        std::vector<RollingDigits::Glyph> early = moving(digits, font_);
        ASSERT_EQ(early.size(), 2u);
        EXPECT_EQ(early[0].character, u'4');
        EXPECT_GT(early[0].opacity, early[1].opacity) << "the old digit has not yet faded";
        // Multiplying by the sign lets one check serve both directions: y grows downwards, so for
        // up (+1) the new digit starts more than 4 below the line, and for down (-1) an offset of
        // -6 counts as 6.
        EXPECT_GT((early[1].at.y() - rest) * c.arrivingFrom, 4) << "the new digit comes in from its side";
        EXPECT_LT((early[0].at.y() - rest) * c.arrivingFrom, 0) << "the old digit leaves the other way";

        clock_.advance(2000);
        EXPECT_FALSE(digits.rolling());
        const std::vector<RollingDigits::Glyph> done = moving(digits, font_);
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].character, u'5');
        EXPECT_DOUBLE_EQ(done[0].at.y(), rest);
        EXPECT_DOUBLE_EQ(done[0].opacity, 1.0);
    }
}

TEST_F(RollingTest, UnderReduceMotionDigitsCrossInPlaceAndAKeyPressJumps)
{
    RollingDigits digits;
    digits.setText(QStringLiteral("4 messages"));
    Motion::setReduceMotion(true);
    digits.setText(QStringLiteral("5 messages"));
    // Halfway through the 0.2 seconds both digits are present and the old one is partly faded; the
    // 150 ms added later bring the total to 250, past the end.
    clock_.advance(100);
    ASSERT_TRUE(digits.rolling()) << "the crossing still takes its 0.2 seconds";
    EXPECT_FALSE(digits.moves());
    const std::vector<RollingDigits::Glyph> mid = moving(digits, font_);
    ASSERT_EQ(mid.size(), 2u);
    EXPECT_DOUBLE_EQ(mid[0].at.y(), mid[1].at.y());
    EXPECT_GT(mid[0].opacity, 0.0);
    EXPECT_LT(mid[0].opacity, 1.0);
    clock_.advance(150);
    EXPECT_FALSE(digits.rolling());

    Motion::setReduceMotion(false);
    // With the probe reporting a key event, the next text is in place at once: no roll, and one
    // glyph where the crossing had two.
    Motion::setKeyEventProbe([] { return true; });
    digits.setText(QStringLiteral("4 messages"));
    EXPECT_FALSE(digits.rolling());
    EXPECT_EQ(moving(digits, font_).size(), 1u);
}

TEST_F(RollingTest, DigitsTakeOneWidthSoACountKeepsItsPlace)
{
    RollingDigits ones;
    ones.setText(QStringLiteral("111 of 900"));
    RollingDigits eights;
    eights.setText(QStringLiteral("888 of 900"));
    EXPECT_DOUBLE_EQ(ones.width(font_), eights.width(font_));
    // Finds where the word after the count begins; equal positions for 111 and 888 mean a changing
    // count does not push the text behind it.
    const auto ofAt = [this](const RollingDigits& digits) {
        for (const RollingDigits::Glyph& glyph : digits.glyphs(QRectF(0, 0, 200, 40), Qt::AlignLeft, font_))
            if (glyph.character == u'o')
                return glyph.at.x();
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(ofAt(ones), ofAt(eights));
}

TEST_F(RollingTest, TheLabelReadsItsNewTextAtOnceAndReservesTheWiderTextWhileRolling)
{
    RollingNumber label(DynamicColor(Qt::black, Qt::white));
    label.setFont(font_);
    label.roll(QStringLiteral("1,000 messages"));
    const int wide = label.sizeHint().width();
    label.roll(QStringLiteral("999 messages"), Direction::down);
    EXPECT_EQ(label.text(), QStringLiteral("999 messages")) << "screen readers read the new value";
    clock_.advance(16);
    // Sixteen milliseconds in, the shorter text is already the label's own, yet the hint still
    // covers the longer one leaving; it shrinks once the roll has ended.
    EXPECT_EQ(label.sizeHint().width(), wide);
    clock_.advance(2000);
    EXPECT_LT(label.sizeHint().width(), wide);
}

}  // namespace
}  // namespace ostrel
