#include "app/setup/OnboardingScaffold.h"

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
    for (const Case& c : {Case{740, 0, 300}, Case{740, 400, 220}, Case{520, 300, 140}, Case{2000, 100, 300}})
        EXPECT_EQ(OnboardingScaffold::heroHeight(c.available, c.rest), c.hero) << c.available << " " << c.rest;
}

}  // namespace
}  // namespace ostrel
