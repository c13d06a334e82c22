#include "app/setup/OnboardingScaffold.h"

#include "app/setup/OnboardingDots.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(OnboardingScaffold, PagesSlideFromTheSideTheyComeFromAndLeaveToTheOther)
{
    struct Case {
        bool forward;
        bool inserting;
        bool reduced;
        double x;
    };
    const Case cases[] = {
        {true, true, false, 48},    // the next page comes in from the right
        {true, false, false, -48},  // and the old one leaves to the left
        {false, true, false, -48},  // going back mirrors both
        {false, false, false, 48},
        {true, true, true, 0},  // Reduce Motion: a fade in place
        {false, false, true, 0},
    };
    for (const Case& c : cases) {
        const QPointF offset = OnboardingScaffold::slideOffset(48, c.forward, c.inserting, c.reduced);
        EXPECT_EQ(offset, QPointF(c.x, 0)) << "forward " << c.forward << " inserting " << c.inserting
                                           << " reduced " << c.reduced;
    }
}

TEST(OnboardingScaffold, TheHeroTakesTheRoomTheTextLeavesWithinItsBounds)
{
    struct Case {
        int available;
        int rest;
        int hero;
    };
    // A window too short for the hero at its smallest keeps it at that size while the closer
    // gaps make up the room; past that the picture gives way, down to its token size, and then
    // the page scrolls.
    for (const Case& c : {Case{740, 0, 300}, Case{740, 400, 220}, Case{520, 260, 140}, Case{520, 261, 140},
                          Case{520, 300, 140}, Case{520, 324, 140}, Case{520, 325, 139}, Case{520, 400, 64},
                          Case{520, 416, 48}, Case{520, 500, 48}, Case{2000, 100, 300}})
        EXPECT_EQ(OnboardingScaffold::heroHeight(c.available, c.rest), c.hero) << c.available << " " << c.rest;
}

// The dots sit in the middle of the actions bar as wide as their count needs, also when a
// mode of a different length takes over the page.
TEST(OnboardingScaffold, TheDotsTakeTheWidthOfTheirCountWhenItChanges)
{
    struct Case {
        int before;
        int after;
        bool whole;  // a new content, or only new dots
    };
    for (const Case& c : {Case{3, 4, true}, Case{3, 4, false}, Case{5, 2, false}, Case{0, 4, false}}) {
        OnboardingScaffold page;
        page.resize(820, 520);
        page.setContent({.dots = c.before, .current = 0});
        page.show();
        QCoreApplication::processEvents();
        if (c.whole)
            page.setContent({.page = 1, .dots = c.after, .current = 0});
        else
            page.setDots(c.after, 0);
        QCoreApplication::processEvents();
        OnboardingDots* dots = page.dots();
        EXPECT_GE(dots->width(), dots->sizeHint().width()) << c.before << " to " << c.after;
        EXPECT_TRUE(QRectF(dots->rect()).contains(dots->highlight()))
            << c.before << " to " << c.after << ": the highlight ends at " << dots->highlight().right() << " in dots "
            << dots->width() << " wide";
    }
}

}  // namespace
}  // namespace ostrel
