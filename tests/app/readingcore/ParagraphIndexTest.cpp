#include "app/readingcore/ParagraphIndex.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ParagraphIndex, SplitsAtLineFeedsOrAtEveryTerminator)
{
    const U16String text = u"a\u2028b\nc\r\nd\u2029e\n";
    const ParagraphIndex reading(text, ParagraphIndex::Breaks::lineFeeds);
    ASSERT_EQ(reading.size(), 4U);
    EXPECT_EQ(reading.range(0), (UnitRange{0, 3}));
    EXPECT_EQ(reading.range(1), (UnitRange{4, 2}));
    EXPECT_EQ(reading.range(2), (UnitRange{7, 3}));
    EXPECT_EQ(reading.range(3), (UnitRange{11, 0}));
    const ParagraphIndex raw(text, ParagraphIndex::Breaks::allTerminators);
    ASSERT_EQ(raw.size(), 6U);
    EXPECT_EQ(raw.range(2), (UnitRange{4, 1}));
    EXPECT_EQ(raw.range(3), (UnitRange{7, 1}));
    EXPECT_EQ(raw.paragraphAt(6), 2U);
    EXPECT_EQ(raw.paragraphAt(7), 3U);
}

TEST(ParagraphIndex, PlacesParagraphsByTheirHeights)
{
    U16String text;
    for (int i = 0; i < 1000; ++i)
        text += u"line\n";
    ParagraphIndex index(text, ParagraphIndex::Breaks::lineFeeds);
    for (size_t i = 0; i < index.size(); ++i)
        index.setHeight(i, 10, false);
    index.setHeight(500, 30, true);
    EXPECT_DOUBLE_EQ(index.top(500), 5000);
    EXPECT_DOUBLE_EQ(index.top(501), 5030);
    EXPECT_DOUBLE_EQ(index.totalHeight(), 10 * 1001 + 20);
    EXPECT_EQ(index.paragraphAtHeight(0), 0U);
    EXPECT_EQ(index.paragraphAtHeight(5029), 500U);
    EXPECT_EQ(index.paragraphAtHeight(5030), 501U);
    EXPECT_EQ(index.paragraphAtHeight(1e9), index.size() - 1);
    EXPECT_EQ(index.nextInexact(500), 501U);
}

}  // namespace
}  // namespace ostrel
