/*
 * Checks the geometry, motion and contrast of the row of step dots. layout() turns a dot count and
 * a fractional position into cells and a highlight; setState() sends the widget's highlight
 * gliding to a new step, on a clock the tests advance by hand. Motion settings are static and
 * outlive a test, so each test that depends on them sets them first.
 */
#include "app/setup/OnboardingDots.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"
#include "app/support/Contrast.h"

#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(OnboardingDots, TheHighlightTravelsBetweenCellsThatTradeTheirWidth)
{
    struct Case {
        double position;
        double highlightLeft;  // the capsule is always 18 wide
        double first, second, third;
    };
    // Resting cells are 6 wide with gaps of 8, and the current one is 18. At 0.25 the first cell
    // has given 3 of its extra 12 to the second, making 15 and 9. Their centres lie at 7.5 and
    // 27.5, a quarter of the way is 12.5, and half the capsule's width less gives 3.5.
    const Case cases[] = {
        {0, 0, 18, 6, 6},        // at rest on the first step
        {0.5, 7, 12, 12, 6},     // half way: the two cells share the widening
        {0.25, 3.5, 15, 9, 6},   // the capsule's centre moves evenly from cell to cell
        {1, 14, 6, 18, 6},       // arrived
        {2, 28, 6, 6, 18},
    };
    for (const Case& c : cases) {
        const OnboardingDots::Layout shape = OnboardingDots::layout(3, c.position);
        ASSERT_EQ(shape.cells.size(), 3u);
        EXPECT_DOUBLE_EQ(shape.highlight.left(), c.highlightLeft) << c.position;
        EXPECT_DOUBLE_EQ(shape.highlight.width(), 18) << c.position;
        EXPECT_DOUBLE_EQ(shape.cells[0].width(), c.first) << c.position;
        EXPECT_DOUBLE_EQ(shape.cells[1].width(), c.second) << c.position;
        EXPECT_DOUBLE_EQ(shape.cells[2].width(), c.third) << c.position;
        EXPECT_DOUBLE_EQ(shape.cells[2].right(), 18 + 6 + 6 + 2 * 8) << "the row keeps its width at " << c.position;
    }
}

TEST(OnboardingDots, AStepOutsideTheDotsHighlightsNone)
{
    // Four dots have steps 0 to 3, so these two values lie just outside either end.
    for (const int current : {-1, 4}) {
        OnboardingDots dots;
        dots.setState(4, current);
        EXPECT_TRUE(dots.highlight().isEmpty()) << current;
    }
    const OnboardingDots::Layout shape = OnboardingDots::layout(4, -1);
    for (const QRectF& cell : shape.cells)
        EXPECT_DOUBLE_EQ(cell.width(), 6);
}

// Where the highlight is drawn at 0, 100 and 200 ms after the step moves on.
std::vector<double> glide(bool reduceMotion)
{
    test::AnimationClock clock;
    // Without this the highlight would jump to its step and there would be no glide to measure.
    Motion::setInstant(false);
    Motion::setReduceMotion(reduceMotion);
    OnboardingDots dots;
    dots.setState(4, 0);
    dots.resize(dots.sizeHint());
    // The first state places the highlight on step 0; this change starts the glide. The first
    // reading is taken before the clock moves, so it must still be 0.
    dots.setState(4, 1);
    std::vector<double> lefts{dots.highlight().left()};
    for (int step = 0; step < 2; ++step) {
        clock.advance(100);
        lefts.push_back(dots.highlight().left());
    }
    // Long enough for either curve to finish: the fourth value is the resting place.
    clock.advance(2000);
    lefts.push_back(dots.highlight().left());
    Motion::setReduceMotion(false);
    return lefts;
}

TEST(OnboardingDots, TheHighlightGlidesToTheNewStepOnSettleOrTheReducedCurve)
{
    // One step is 14 wide, a cell of 6 and a gap of 8. Settle is still short of it at 200 ms,
    // while the reduced curve has arrived exactly.
    const std::vector<double> settle = glide(false);
    EXPECT_DOUBLE_EQ(settle.front(), 0);
    EXPECT_GT(settle[1], 0);
    EXPECT_LT(settle[1], settle[2]);
    EXPECT_LT(settle[2], 14) << "settle is still arriving after 0.2 s";
    EXPECT_DOUBLE_EQ(settle.back(), 14);

    const std::vector<double> reduced = glide(true);
    EXPECT_DOUBLE_EQ(reduced.front(), 0);
    EXPECT_GT(reduced[1], 0);
    EXPECT_LT(reduced[1], 14);
    EXPECT_DOUBLE_EQ(reduced[2], 14) << "the reduced curve ends at 0.2 s";
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// Waiting steps' dots show on the setup pages' paper in either scheme at 3:1 or more.
TEST(OnboardingDots, TheWaitingDotsShowOnThePaperInEitherScheme)
{
    Motion::setInstant(true);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget page;
        setWindowColorScheme(&page, scheme);
        QPalette paper = page.palette();
        // The page is filled with the same paper colour that the contrast is measured against, so
        // plain background counts as 1:1.
        paper.setColor(QPalette::Window, Color::windowBackground().resolved(scheme));
        page.setPalette(paper);
        page.setAutoFillBackground(true);
        auto* dots = new OnboardingDots(&page);
        dots->setState(4, 0);
        page.resize(120, 40);
        // The dots fill the page from its top left corner, so highlight() can be used directly as
        // a position in the page's picture.
        dots->setGeometry(page.rect());
        page.show();
        QCoreApplication::processEvents();
        const QImage picture = page.grab().toImage();
        const QColor ground = Color::windowBackground().resolved(scheme);
        // The last dot, far from the highlight on the first step.
        const QRectF highlight = dots->highlight();
        // Past the highlight the three waiting cells begin at 8, 22 and 36. Starting 30 to the
        // right skips the first two and meets only the last, at 36 to 42. The strongest pixel
        // counts, because a round dot's rim blends into the paper.
        double strongest = 1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = static_cast<int>(highlight.right()) + 30; x < picture.width(); ++x)
                strongest = std::max(strongest, test::contrastRatio(picture.pixelColor(x, y), ground));
        EXPECT_GE(strongest, 3.0) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the waiting dots show at "
                                  << strongest << ":1";
    }
}

}  // namespace
}  // namespace ostrel
