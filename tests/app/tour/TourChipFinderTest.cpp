/*
 * Checks the search for the first wholly visible flagged chip in a band of a scrolled page. A
 * small page class lays out one real text line per paragraph, puts a chip style on part of it and
 * hands the paragraphs to the finder through a visitor, counting how many it asks for. The tests
 * place chips by height around the band and read both the rectangle found and that count, which
 * shows where the search stopped.
 */
#include "app/tour/TourChipFinder.h"

#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ostrel {
namespace {

// A small page: one line per paragraph, each paragraph at the height it is given, with
// the chips of its word "chip" (units 4 to 8).
class Page {
public:
    struct Line {
        double y;
        std::optional<ChipStyle> chip;
    };

    explicit Page(std::vector<Line> lines)
    {
        int64_t at = 0;
        for (const Line& line : lines) {
            // Units run through the whole text, newlines included. The words take 13 units, so a
            // second paragraph starts at 14 and its chip at 18.
            const std::u16string words = u"the chip here";
            if (at > 0) {
                text_.text += u'\n';
                ++at;
            }
            text_.text += words;
            if (line.chip)
                text_.chips.assign(at + 4, 4, *line.chip);
            auto layout = std::make_unique<QTextLayout>(QString::fromStdU16String(words));
            layout->beginLayout();
            QTextLine row = layout->createLine();
            row.setLineWidth(1000);
            row.setPosition(QPointF(0, 0));
            layout->endLayout();
            // The raw pointer outlives the move on the next line: the owner changes, the layout's
            // address does not.
            paragraphs_.push_back({UnitRange{at, static_cast<int64_t>(words.size())}, layout.get(), QPointF(20, line.y)});
            layouts_.push_back(std::move(layout));
            at += static_cast<int64_t>(words.size());
        }
    }

    std::optional<QRectF> find(const QRectF& band)
    {
        // Reset here so the count belongs to the latest search, even when a test searches twice.
        visited = 0;
        return TourChipFinder::firstVisibleFlagged(text_, band, [this](const auto& visit) {
            for (const TourChipFinder::Paragraph& paragraph : paragraphs_) {
                ++visited;
                if (!visit(paragraph))
                    return;
            }
        });
    }

    double lineHeight() const { return layouts_.front()->lineAt(0).height(); }
    int visited = 0;

private:
    StyledText text_;
    std::vector<std::unique_ptr<QTextLayout>> layouts_;
    std::vector<TourChipFinder::Paragraph> paragraphs_;
};

// The band of a 300-point viewport with 50 points hidden at each end: 46 to 246.
const QRectF band = TourChipFinder::band(800, 300, 50, 50);

TEST(TourChipFinder, TheBandOverlapsTheTopChromeBy4)
{
    EXPECT_EQ(band, QRectF(0, 46, 800, 200));
}

TEST(TourChipFinder, AHalfHiddenChipIsSkippedForAWhollyVisibleOneFurtherDown)
{
    // The chip at 40 begins above the band's top of 46 and is passed over, the redaction at 100
    // has the wrong style, and 150 is left.
    Page page({{40, ChipStyle::flagged}, {100, ChipStyle::redacted}, {150, ChipStyle::flagged}});
    const std::optional<QRectF> chip = page.find(band);
    ASSERT_TRUE(chip);
    EXPECT_DOUBLE_EQ(chip->top(), 150);
    EXPECT_GT(chip->left(), 20) << "moved by the paragraph's origin and the units before the chip";
    EXPECT_DOUBLE_EQ(chip->height(), page.lineHeight());
}

TEST(TourChipFinder, TheEarlierOfTwoVisibleChipsIsReported)
{
    Page page({{60, ChipStyle::flagged}, {120, ChipStyle::flagged}});
    ASSERT_TRUE(page.find(band));
    EXPECT_DOUBLE_EQ(page.find(band)->top(), 60);
    EXPECT_EQ(page.visited, 1);
}

TEST(TourChipFinder, RedactionsAndMediaTagsAreNoChip)
{
    Page page({{60, ChipStyle::redacted}, {120, ChipStyle::media}, {160, std::nullopt}});
    EXPECT_FALSE(page.find(band));
}

TEST(TourChipFinder, TheSearchEndsAtTheFirstChipBelowTheBand)
{
    // 300 lies past the band's end at 246, so the second paragraph is not asked for.
    Page page({{300, ChipStyle::flagged}, {400, ChipStyle::flagged}});
    EXPECT_FALSE(page.find(band));
    EXPECT_EQ(page.visited, 1);
}

TEST(TourChipFinder, AChipStartingOnTheBandsBottomEdgeIsNotBelowIt)
{
    Page page({{246, ChipStyle::flagged}, {400, ChipStyle::media}});
    EXPECT_FALSE(page.find(band));
    EXPECT_EQ(page.visited, 2) << "the search goes on past a chip cut by the bottom edge";
}

}  // namespace
}  // namespace ostrel
