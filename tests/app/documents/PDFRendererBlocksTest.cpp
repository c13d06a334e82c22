// The blocks of a document: their order, texts, styles and spacing, and the characters a
// page cannot show turned into line breaks or dropped.

#include "app/documents/PDFRenderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace ostrel;
using namespace ostrel::PDFRenderer;

namespace ostrel::PDFRenderer {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Block; from the unnamed namespace below it would not be picked up when a comparison fails.
void PrintTo(const Block& b, std::ostream* out)
{
    *out << "{\"" << b.text.toStdString() << "\", style " << static_cast<int>(b.style) << ", before "
         << b.spacingBefore << (b.isHeader ? ", header" : "") << "}";
}
}  // namespace ostrel::PDFRenderer

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(PDFBlocks, TitleSubtitleThenPerDayItsHeadingAndMessages)
{
    // The second message has neither text nor reactions and the third has reactions alone: an
    // empty string gives no block, so they come out as one block and two, the meta line being
    // there in each case.
    const DocumentExport document{
        {"Dana", "2024-03-05 \u2013 2024-03-06", 3},
        {{"Tuesday, March 5, 2024", {{"Them", "09:07", "hi", "[Me: \U0001F44D]"}, {"Me", "09:08", "", ""}}},
         {"Wednesday, March 6, 2024", {{"Them", "10:00", "", "[Me: \u2764]"}}}}};
    const std::vector<Block> expected{
        {q("Dana"), Style::title, 0, false},
        {q("March 5, 2024 to March 6, 2024  \u00B7  3 messages"), Style::subtitle, 6, false},
        {q("Tuesday, March 5, 2024"), Style::dayHeading, 20, true},
        {q("Them \u00B7 09:07"), Style::meta, 10, false},
        {q("hi"), Style::body, 2, false},
        {q("[Me: \U0001F44D]"), Style::reactions, 2, false},
        {q("Me \u00B7 09:08"), Style::meta, 10, false},
        {q("Wednesday, March 6, 2024"), Style::dayHeading, 20, true},
        {q("Them \u00B7 10:00"), Style::meta, 10, false},
        {q("[Me: \u2764]"), Style::reactions, 2, false},
    };
    EXPECT_EQ(buildBlocks(document), expected);
}

TEST(PDFBlocks, SubtitleCountsWithOrWithoutARange)
{
    struct Case {
        std::optional<std::string> range;
        // Given apart from the messages: the cases below pass no days at all, so the subtitle's
        // number comes from this field and not from counting.
        int64_t count;
        const char* subtitle;
    };
    const std::vector<Case> cases{
        {std::nullopt, 0, "0 messages"},
        {std::nullopt, 1, "1 message"},
        // Written out as the page's header writes a range: a single day on both sides, as
        // every export names it.
        {"2025-01-11 \u2013 2025-01-11", 1, "January 11, 2025 to January 11, 2025  \u00B7  1 message"},
        {"2024-12-31 \u2013 2025-01-02", 2, "December 31, 2024 to January 2, 2025  \u00B7  2 messages"},
        {std::nullopt, 1234, "1234 messages"},
    };
    for (const Case& c : cases) {
        const auto blocks = buildBlocks({{"", c.range, c.count}, {}});
        // With no days only the title and subtitle are left, and an empty title still takes its
        // block. The assertion stops the test before the indexing below could run past the end.
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[0].text, QString());
        EXPECT_EQ(blocks[1].text.toStdString(), c.subtitle);
    }
}

TEST(PDFBlocks, LineBreaksBecomeSeparatorsAndControlsAreDropped)
{
    // "\r\n" has to give one separator, not two, while a lone "\n" or "\r" gives one each. The
    // bytes EF BF BE are U+FFFE, a noncharacter, dropped like the controls 07 and 01; the tab
    // stays.
    const auto blocks = buildBlocks({{"T\x07itle", std::nullopt, 1},
                                     {{"Day", {{"Me", "01:00", "a\r\nb\nc\rd\te\xEF\xBF\xBE\x01", ""}}}}});
    // Title, subtitle, day heading, meta line and body, which puts the message's text at index 4;
    // its empty reactions add nothing.
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].text, q("Title"));
    EXPECT_EQ(blocks[4].text, q("a\u2028b\u2028c\u2028d\te"));
}

}  // namespace
