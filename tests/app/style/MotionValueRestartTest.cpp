#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/support/AnimationClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

TEST(MotionValue, ASecondRunStartsFromTheValueShownWithoutReportingItsTargetFirst)
{
    test::AnimationClock clock;
    MotionValue opacity(0.0);
    opacity.moveTo(1.0, Motion::fade());
    clock.advance(500);
    ASSERT_DOUBLE_EQ(opacity.value().toDouble(), 1);

    std::vector<double> reported;
    QObject::connect(&opacity, &MotionValue::changed, [&] { reported.push_back(opacity.value().toDouble()); });
    opacity.moveTo(0.0, Motion::fade());
    for (const double value : reported)
        EXPECT_DOUBLE_EQ(value, 1) << "a run back reported its target before it began";
    EXPECT_DOUBLE_EQ(opacity.value().toDouble(), 1);
    clock.advance(20);
    EXPECT_GT(opacity.value().toDouble(), 0);
    EXPECT_LT(opacity.value().toDouble(), 1);
    clock.advance(500);
    EXPECT_DOUBLE_EQ(opacity.value().toDouble(), 0);
}

TEST(MotionValue, SettlesOnceARunReachesItsTargetAndNotWhenARunIsCutShort)
{
    test::AnimationClock clock;
    MotionValue opacity(0.0);
    std::vector<double> settledAt;
    QObject::connect(&opacity, &MotionValue::settled, [&] { settledAt.push_back(opacity.value().toDouble()); });
    opacity.moveTo(1.0, Motion::fade());
    clock.advance(50);
    opacity.moveTo(0.5, Motion::fade());  // a new target mid-run: the first run never settles
    EXPECT_TRUE(settledAt.empty());
    clock.advance(20);
    clock.advance(500);
    EXPECT_EQ(settledAt, std::vector<double>{0.5});
    opacity.jumpTo(0.0);
    EXPECT_EQ(settledAt, (std::vector<double>{0.5, 0.0}));
}

TEST(MotionValue, SentBackBeforeItsFirstStepItSettlesAtOnceAndSaysSo)
{
    // A control shown and taken away again within one frame: its fade back has nowhere to go,
    // and whoever hides the control once it has faded out must still hear that it has.
    test::AnimationClock clock;
    MotionValue opacity(0.0);
    int reports = 0;
    QObject::connect(&opacity, &MotionValue::changed, [&] { ++reports; });
    opacity.moveTo(1.0, Motion::fade());
    opacity.moveTo(0.0, Motion::fade());
    EXPECT_GE(reports, 1);
    EXPECT_DOUBLE_EQ(opacity.value().toDouble(), 0);
    EXPECT_FALSE(opacity.running());
    clock.advance(500);
    EXPECT_DOUBLE_EQ(opacity.value().toDouble(), 0);
}

}  // namespace
}  // namespace ostrel
