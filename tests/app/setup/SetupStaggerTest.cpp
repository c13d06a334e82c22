#include "app/setup/SetupStagger.h"
#include "app/style/EntranceEffect.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <array>

namespace ostrel {
namespace {

// How far each of the blocks with indexes 0, 3 and 7 has come into place (0 hidden, 1 in
// place) at each `moments` (milliseconds after the page shows), and where they start.
struct Entrances {
    std::vector<std::array<double, 3>> progress;
    std::array<double, 3> rise{};
};

Entrances enter(bool reduceMotion, const std::vector<int>& moments)
{
    test::AnimationClock clock;
    Motion::setInstant(false);
    Motion::setReduceMotion(reduceMotion);
    QWidget page;
    std::array<QWidget*, 3> blocks{};
    const std::array<int, 3> indexes{0, 3, 7};
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = new QWidget(&page);
        SetupStagger::enter(blocks[i], indexes[i]);
    }
    page.show();
    Entrances seen;
    for (size_t i = 0; i < blocks.size(); ++i) {
        auto* effect = qobject_cast<EntranceEffect*>(blocks[i]->graphicsEffect());
        seen.rise[i] = effect ? effect->from().y() : -1;
    }
    int at = 0;
    for (const int moment : moments) {
        // In frames, as the application's animation timer moves them.
        for (; at < moment; at += 10)
            clock.advance(10);
        std::array<double, 3> now{};
        for (size_t i = 0; i < blocks.size(); ++i) {
            auto* effect = qobject_cast<EntranceEffect*>(blocks[i]->graphicsEffect());
            now[i] = effect ? effect->progress() : 1.0;
        }
        seen.progress.push_back(now);
    }
    Motion::setReduceMotion(false);
    return seen;
}

TEST(SetupStagger, BlocksRiseOneAfterAnotherAndLaterIndexesWaitNoLongerThanTheFifth)
{
    const Entrances seen = enter(false, {60, 160, 220, 2000});
    EXPECT_EQ(seen.rise, (std::array<double, 3>{8, 8, 8}));
    // At 60 ms only the first block moves; by 160 ms the fourth (0.12 s) has started but not
    // the one with index 7, which waits 0.2 s like the sixth.
    EXPECT_GT(seen.progress[0][0], 0);
    EXPECT_EQ(seen.progress[0][1], 0);
    EXPECT_GT(seen.progress[1][1], 0);
    EXPECT_EQ(seen.progress[1][2], 0);
    EXPECT_GT(seen.progress[2][2], 0);
    EXPECT_LT(seen.progress[2][2], seen.progress[2][1]);
    EXPECT_EQ(seen.progress[3], (std::array<double, 3>{1, 1, 1}));
}

TEST(SetupStagger, UnderReduceMotionBlocksFadeInPlaceTogether)
{
    const Entrances seen = enter(true, {60, 2000});
    EXPECT_EQ(seen.rise, (std::array<double, 3>{0, 0, 0}));
    EXPECT_GT(seen.progress[0][0], 0);
    EXPECT_DOUBLE_EQ(seen.progress[0][0], seen.progress[0][1]);
    EXPECT_DOUBLE_EQ(seen.progress[0][0], seen.progress[0][2]);
    EXPECT_EQ(seen.progress[1], (std::array<double, 3>{1, 1, 1}));
}

}  // namespace
}  // namespace ostrel
