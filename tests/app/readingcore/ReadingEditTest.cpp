/*
 * Checks how one styled text is turned into another by replacing only a middle part. The common
 * prefix and suffix bound that part, which is then widened to the start of a line and to chip
 * edges. Tests that apply a change also compare the storage with the wanted text, styles included,
 * because a kept part may still need new attributes.
 */
#include "app/readingcore/ReadingEdit.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

StyledText plain(U16String text)
{
    StyledText styled;
    // The roles are set first because the size of the text can't be relied on after the move.
    styled.roles.assign(0, static_cast<int64_t>(text.size()), TextRole::body);
    styled.text = std::move(text);
    return styled;
}

TEST(ReadingEdit, CommonEndsCompareAcrossBlocks)
{
    U16String a(9000, u'a');
    U16String b = a;
    b[5000] = u'b';
    // Units 0 to 4999 agree, which gives 5000, and units 5001 to 8999 agree from the back, which
    // gives 3999.
    EXPECT_EQ(ReadingEdit::commonPrefix(a, b, 9000), 5000);
    EXPECT_EQ(ReadingEdit::commonSuffix(a, b, 9000), 3999);
    EXPECT_EQ(ReadingEdit::commonPrefix(a, a, 9000), 9000);
    EXPECT_EQ(ReadingEdit::commonPrefix(a, b, 0), 0);
    // A limit of zero or less comes back unchanged, without a unit being read.
    EXPECT_EQ(ReadingEdit::commonPrefix(a, b, -2), -2);
    // The suffix is aligned at the ends, so texts of different lengths can be compared.
    EXPECT_EQ(ReadingEdit::commonSuffix(u"xxabc", u"abc", 3), 3);
    EXPECT_EQ(ReadingEdit::commonSuffix(u"xabc", u"yabc", 4), 3);
}

TEST(ReadingEdit, ReplacesFromTheChangedLineToTheEndOfTheChange)
{
    const StyledText before = plain(u"first line\nsecond old\nthird\n");
    const StyledText after = plain(u"first line\nsecond newer\nthird\n");
    StyledText storage = before;
    const std::optional<ReadingEdit::Change> change = ReadingEdit::apply(storage, before, after);
    ASSERT_TRUE(change);
    // The texts agree for 18 units, up to "second ", but the start goes back to the beginning of
    // that line, 11. The kept suffix is "\nthird\n", 7 units.
    EXPECT_EQ(change->start, 11);
    EXPECT_EQ(change->suffix, 7);
    EXPECT_EQ(storage, after);
}

TEST(ReadingEdit, WholeReplacementForEqualTextsOrAForeignStorage)
{
    const StyledText before = plain(u"same text");
    StyledText after = before;
    after.roles.assign(0, 4, TextRole::title);
    StyledText storage = before;
    // No change is reported when the texts are equal, yet the storage must still take the new
    // roles.
    EXPECT_FALSE(ReadingEdit::apply(storage, before, after));
    EXPECT_EQ(storage, after);
    // This storage doesn't hold the before text, so offsets worked out from before would not fit
    // it and the whole content is replaced.
    StyledText foreign = plain(u"other");
    EXPECT_FALSE(ReadingEdit::apply(foreign, before, plain(u"same text!")));
    EXPECT_EQ(foreign, plain(u"same text!"));
}

TEST(ReadingEdit, NeverCutsAChip)
{
    StyledText before = plain(u"line ABCDEF tail");
    before.chips.assign(5, 6, ChipStyle::redacted);
    StyledText after = plain(u"line ABCxEF tail");
    after.chips.assign(5, 6, ChipStyle::flagged);
    const std::optional<ReadingEdit::Change> change = ReadingEdit::change(before, after);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->start, 0);
    // The common ending "EF tail" is 7 units but would begin at 9, inside the chip at 5 to 10. It
    // shrinks to " tail", which begins at 11, just after the chip.
    EXPECT_EQ(change->suffix, 5);
    StyledText storage = before;
    ReadingEdit::apply(storage, before, after);
    EXPECT_EQ(storage, after);
}

TEST(ReadingEdit, AnEmptySuffixIsNotLookedAt)
{
    StyledText before = plain(u"a\nbc");
    // The chip reaches the end of the text and the last units differ. The suffix therefore begins
    // at the end, where there is no unit whose chip could be looked up.
    before.chips.assign(2, 2, ChipStyle::media);
    const StyledText after = plain(u"a\nbd");
    StyledText storage = before;
    const std::optional<ReadingEdit::Change> change = ReadingEdit::apply(storage, before, after);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->suffix, 0);
    EXPECT_EQ(storage, after);
}

TEST(ReadingEdit, KeptTailTakesLinksWhoseTargetsMoved)
{
    StyledText before = plain(u"one\nlonger body\ntail chip");
    // Dropping "longer " moves the link by 7 units, from 21 to 14, and its target from 40 to 33.
    // The text of the tail is the same, so only comparing the attributes shows that the kept part
    // needs the new link.
    before.links.assign(21, 4, "x-ostrel-redact://r?lo=40&len=4");
    StyledText after = plain(u"one\nbody\ntail chip");
    after.links.assign(14, 4, "x-ostrel-redact://r?lo=33&len=4");
    StyledText storage = before;
    const std::optional<ReadingEdit::Change> change = ReadingEdit::apply(storage, before, after);
    ASSERT_TRUE(change);
    EXPECT_GE(change->suffix, 10);
    EXPECT_EQ(storage, after);
}

}  // namespace
}  // namespace ostrel
