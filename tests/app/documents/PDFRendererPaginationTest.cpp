// Pagination over lines of known heights: keep-with-next for day headings, a body split
// across pages, a page too full for one more line, spacing dropped at the top of a page,
// and no line ever lost, also for a line taller than a page.

#include "app/documents/PDFRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

using namespace ostrel;
using namespace ostrel::PDFRenderer;

namespace ostrel::PDFRenderer {
void PrintTo(const PlacedBlock& p, std::ostream* out)
{
    *out << "{block " << p.block << ", lines " << p.firstLine << "+" << p.lineCount << ", y " << p.rect.y
         << ", height " << p.rect.height << "}";
}
}  // namespace ostrel::PDFRenderer

namespace {

// The fake layout: each character of a block's text is one line, ten times its height in
// points as its code.
Block block(std::vector<double> heights, double spacingBefore = 2, bool isHeader = false)
{
    QString text;
    for (double height : heights)
        text += QChar(static_cast<char16_t>(std::lround(height * 10)));
    return {text, isHeader ? Style::dayHeading : Style::body, spacingBefore, isHeader};
}

Block heading() { return block({17}, 20, true); }

std::vector<Line> fakeLines(const Block& b)
{
    std::vector<Line> lines;
    for (int i = 0; i < b.text.size(); ++i)
        lines.push_back({i, b.text[i].unicode() / 10.0});
    return lines;
}

std::vector<Page> paginated(const std::vector<Block>& blocks) { return paginate(blocks, fakeLines); }

PlacedBlock at(size_t index, size_t firstLine, size_t lineCount, double top, double height)
{
    return {index, firstLine, lineCount, {columnLeft, top - height, columnWidth, height}};
}

// A first block that leaves the cursor at `cursor`.
Block filledTo(double cursor) { return block({textTop - cursor}, 0); }

TEST(PDFPagination, DayHeadingMovesWhenLessThanItsRoomRemains)
{
    struct Case {
        double cursor;
        bool moves;
    };
    // 148 − 20 − 19.6 = 108.4 stays above the limit; 147 leaves 107.4.
    for (const Case& c : {Case{148, false}, Case{147, true}, Case{300, false}}) {
        const auto pages = paginated({filledTo(c.cursor), heading(), block({13}, 10)});
        if (c.moves) {
            ASSERT_EQ(pages.size(), 2u) << c.cursor;
            EXPECT_EQ(pages[0], (Page{at(0, 0, 1, textTop, textTop - c.cursor)}));
            EXPECT_EQ(pages[1], (Page{at(1, 0, 1, textTop, 17), at(2, 0, 1, textTop - 17 - 10, 13)}));
        } else {
            ASSERT_GE(pages.size(), 1u) << c.cursor;
            ASSERT_GE(pages[0].size(), 2u) << c.cursor;
            EXPECT_EQ(pages[0][1], at(1, 0, 1, c.cursor - 20, 17)) << c.cursor;
        }
    }
}

TEST(PDFPagination, AHeadingThatOpensAPageIsNotMovedAgain)
{
    const auto pages = paginated({heading(), heading()});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], (Page{at(0, 0, 1, textTop, 17), at(1, 0, 1, textTop - 17 - 20, 17)}));
}

TEST(PDFPagination, ALongBodyBreaksAndGoesOnAtTheTopOfTheNextPage)
{
    // After the space before, 198 − 108 = 90 points hold six lines of 15.
    const auto pages = paginated({filledTo(200), block(std::vector<double>(10, 15), 2)});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0][1], at(1, 0, 6, 198, 90));
    EXPECT_EQ(pages[1], (Page{at(1, 6, 4, textTop, 60)}));
}

TEST(PDFPagination, ABodyThatFindsNoRoomForALineStartsOnTheNextPage)
{
    // 12 points left are more than the least room but less than a line; 11 are not worth
    // trying at all. Either way the whole body opens the next page, without its space before.
    for (double left : {12.0, 11.0, 3.0}) {
        const auto pages = paginated({filledTo(textBottom + left + 2), block({15, 15}, 2)});
        ASSERT_EQ(pages.size(), 2u) << left;
        EXPECT_EQ(pages[0].size(), 1u) << left;
        EXPECT_EQ(pages[1], (Page{at(1, 0, 2, textTop, 30)})) << left;
    }
}

TEST(PDFPagination, HeightsAreRoundedUpToWholePoints)
{
    const auto pages = paginated({block({14.8, 14.8}, 0), block({12.6}, 10)});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], (Page{at(0, 0, 2, textTop, 30), at(1, 0, 1, textTop - 30 - 10, 13)}));
}

TEST(PDFPagination, ALineTallerThanAPageIsStillPlacedAndTheRestFollows)
{
    const auto pages = paginated({block({15}, 0), block({700, 15, 15}, 2)});
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], (Page{at(0, 0, 1, textTop, 15)}));
    EXPECT_EQ(pages[1], (Page{at(1, 0, 1, textTop, textTop - textBottom)}));
    EXPECT_EQ(pages[2], (Page{at(1, 1, 2, textTop, 30)}));
}

TEST(PDFPagination, EmptyTextsTakeNoRoomAndNoBlocksStillMakeAPage)
{
    const auto pages = paginated({block({}, 0), block({15}, 6)});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], (Page{at(0, 0, 0, textTop, 0), at(1, 0, 1, textTop - 6, 15)}));

    EXPECT_EQ(paginated({}), std::vector<Page>{Page{}});
}

// Over many days of messages of varied lengths: every line is placed once and in order,
// nothing leaves the text area, each page starts at its top and spacing is kept between
// blocks on a page.
TEST(PDFPagination, ALongDocumentKeepsEveryLineInsideTheTextArea)
{
    std::vector<Block> blocks{block({26.7}, 0), block({14.8}, 6)};
    for (int day = 0; day < 40; ++day) {
        blocks.push_back(heading());
        for (int message = 0; message < (day * 7) % 11 + 1; ++message) {
            blocks.push_back(block({12.6}, 10));
            blocks.push_back(block(std::vector<double>(static_cast<size_t>((day * 13 + message * 5) % 23 + 1), 14.8)));
        }
    }
    const auto pages = paginated(blocks);
    ASSERT_GT(pages.size(), 10u);

    std::vector<std::pair<size_t, size_t>> seen;
    for (size_t p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        ASSERT_FALSE(page.empty()) << p;
        EXPECT_EQ(page.front().rect.y + page.front().rect.height, textTop) << "page " << p;
        for (size_t i = 0; i < page.size(); ++i) {
            const PlacedBlock& placed = page[i];
            EXPECT_GE(placed.rect.y, textBottom) << "page " << p;
            double lines = 0;
            for (size_t l = 0; l < placed.lineCount; ++l) {
                seen.emplace_back(placed.block, placed.firstLine + l);
                lines += fakeLines(blocks[placed.block])[placed.firstLine + l].height;
            }
            EXPECT_EQ(placed.rect.height, std::ceil(lines)) << "page " << p;
            if (i > 0) {
                const double gap = page[i - 1].rect.y - (placed.rect.y + placed.rect.height);
                EXPECT_EQ(gap, placed.firstLine == 0 ? blocks[placed.block].spacingBefore : 0) << "page " << p;
            }
        }
    }
    std::vector<std::pair<size_t, size_t>> all;
    for (size_t b = 0; b < blocks.size(); ++b)
        for (size_t l = 0; l < fakeLines(blocks[b]).size(); ++l)
            all.emplace_back(b, l);
    EXPECT_EQ(seen, all);
}

}  // namespace
