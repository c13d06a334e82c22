// The scenes' timed scripts on the fake clock: the padlock, the hop, the iCloud dot, the
// wave of flyers; and what screen readers are told.

#include "app/paper/LockScene.h"
#include "app/paper/SetupScenes.h"
#include "app/paper/TrayScenes.h"
#include "app/style/Motion.h"
#include "app/support/FakeScheduler.h"

#include <QAccessible>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>

namespace ostrel {
namespace {

using test::FakeScheduler;

std::chrono::milliseconds sceneMs(int value)
{
    return std::chrono::milliseconds(value);
}

class Scenes : public testing::Test {
protected:
    // The motion switches are global, so each test starts from full, timed motion whatever ran
    // before it.
    void SetUp() override
    {
        Motion::setInstant(false);
        Motion::setReduceMotion(false);
    }
    void TearDown() override { Motion::setReduceMotion(false); }

    // Scenes are locals of the test bodies, so they are destroyed before this clock.
    FakeScheduler clock;
};

// The steps come in a fixed order: the shackle lifts, settles, then the drip callback and the
// click arrive together, and the click springs back. Each pair of checks stands just before and
// just after one moment, so a shift of some 20 ms in the lift or the drip fails here.
TEST_F(Scenes, PadlockOpensOnItsTimelineWhenAccessIsAlreadyGranted)
{
    int drips = 0;
    LockScene lock(clock, 180, true, true, [&] { ++drips; });
    lock.appear();
    clock.advance(sceneMs(640));
    EXPECT_FALSE(lock.lifted());
    clock.advance(sceneMs(20));  // 0.66
    EXPECT_TRUE(lock.lifted());
    clock.advance(sceneMs(220));  // 0.88
    EXPECT_TRUE(lock.settled());
    // Settling alone must not fire the drip; that comes one step later.
    EXPECT_EQ(drips, 0);
    EXPECT_FALSE(lock.clicked());
    clock.advance(sceneMs(20));  // 0.90
    EXPECT_EQ(drips, 1);
    EXPECT_TRUE(lock.clicked());
    clock.advance(sceneMs(110));  // 1.01
    EXPECT_FALSE(lock.clicked());
    EXPECT_EQ(lock.accessibleName(), QString::fromUtf8(LockScene::openLabel));
}

// Starts closed and is opened after its entrance has had a second to finish.
TEST_F(Scenes, PadlockOpensAtOnceAfterSettlingAndStaysOpen)
{
    int drips = 0;
    LockScene lock(clock, 180, false, true, [&] { ++drips; });
    lock.appear();
    clock.advance(sceneMs(1000));
    EXPECT_EQ(lock.accessibleName(), QString::fromUtf8(LockScene::closedLabel));
    lock.setOpen(true);
    // No time has passed since setOpen, so the lift starts inside that call instead of waiting for
    // the timeline's 0.66.
    EXPECT_TRUE(lock.lifted());
    EXPECT_EQ(lock.accessibleName(), QString::fromUtf8(LockScene::openLabel));
    clock.advance(sceneMs(250));
    EXPECT_EQ(drips, 1);
    // Closing changes only the spoken name: the shackle stays up, and no second drip follows.
    lock.setOpen(false);
    clock.advance(sceneMs(2000));
    EXPECT_TRUE(lock.lifted());
    EXPECT_EQ(drips, 1);
    EXPECT_EQ(lock.accessibleName(), QString::fromUtf8(LockScene::closedLabel));
}

// Here the drip comes with the lift, not at 0.90, and the click is left out.
TEST_F(Scenes, PadlockUnderReducedMotionCrossFadesWithoutAClick)
{
    Motion::setReduceMotion(true);
    int drips = 0;
    LockScene lock(clock, 180, true, true, [&] { ++drips; });
    lock.appear();
    clock.advance(sceneMs(660));
    EXPECT_TRUE(lock.lifted());
    EXPECT_EQ(drips, 1);
    EXPECT_FALSE(lock.clicked());
    // lifted() turns true when the lift begins; liftProgress() is still on its way and reaches 1
    // within the next 250 ms.
    EXPECT_LT(lock.liftProgress(), 1);
    clock.advance(sceneMs(250));
    EXPECT_DOUBLE_EQ(lock.liftProgress(), 1);
    EXPECT_FALSE(lock.clicked());
}

TEST_F(Scenes, PadlockLeftEarlyRunsTheRestAtOnce)
{
    int drips = 0;
    LockScene lock(clock, 180, true, true, [&] { ++drips; });
    // Shown for real, unlike the tests that call appear() alone, because hiding has an effect only
    // on a visible widget.
    lock.show();
    clock.advance(sceneMs(300));
    // At 0.3 the lift is still ahead. Hiding must finish the script within the call, drip
    // included, since the clock is not advanced again.
    lock.hide();
    EXPECT_TRUE(lock.lifted());
    EXPECT_EQ(drips, 1);
    EXPECT_FALSE(lock.clicked());  // pressed and sprung back at once
}

TEST_F(Scenes, BubbleHopsOnAChangeOfAnswerOnly)
{
    AskScene ask(clock, 180, QStringLiteral("first"));
    ask.appear();
    clock.advance(sceneMs(1000));
    // The answer given at construction is no change, so nothing hops.
    EXPECT_EQ(ask.hop(), 0);
    ask.setChoice(QStringLiteral("second"));
    clock.advance(sceneMs(130));
    EXPECT_GT(ask.hop(), 2.5);
    clock.advance(sceneMs(1000));
    EXPECT_NEAR(ask.hop(), 0, 1e-6);

    // The switch is flipped on a living scene: the next change of answer must already obey it.
    Motion::setReduceMotion(true);
    ask.setChoice(QStringLiteral("third"));
    clock.advance(sceneMs(100));
    EXPECT_EQ(ask.hop(), 0);
}

TEST_F(Scenes, DotTravelsOnceAndEndsAtRestWhenLeftEarly)
{
    {
        ICloudScene scene(clock, 180);
        scene.resize(900, 180);
        scene.appear();
        // The shift is measured back from the resting place, so the dot starts at −165 and ends at
        // 0.
        EXPECT_NEAR(scene.dotShift(), -165, 1e-9);
        // The shift is in the drawing's own units. At this size one unit is about 0.29 points,
        // which makes the way 47.9 points long.
        EXPECT_NEAR(scene.state().unit * 165, 47.9, 0.05);
        // The dot is still in the air at 1.05 and has landed by 1.09.
        clock.advance(sceneMs(1050));
        EXPECT_GT(scene.aloft(), 0);
        EXPECT_FALSE(scene.traveled());
        clock.advance(sceneMs(40));
        EXPECT_TRUE(scene.traveled());
        clock.advance(sceneMs(3000));
        EXPECT_NEAR(scene.dotShift(), 0, 1e-6);
        EXPECT_NEAR(scene.aloft(), 0, 1e-6);
    }
    ICloudScene left(clock, 180);
    left.show();
    clock.advance(sceneMs(400));
    // Leaving at 0.4 puts the dot at its resting place within the call, with no further clock
    // steps.
    left.hide();
    EXPECT_TRUE(left.traveled());
    EXPECT_NEAR(left.dotShift(), 0, 1e-9);

    Motion::setReduceMotion(true);
    ICloudScene still(clock, 180);
    still.appear();
    // Under reduced motion the dot is at rest from the first moment, so the value is exact and
    // needs no tolerance.
    EXPECT_EQ(still.dotShift(), 0);
    clock.advance(sceneMs(2000));
    EXPECT_EQ(still.aloft(), 0);
}

// All three flyers are created together at 0.38, then each waits for its own launch. With the
// delays 0.1, 0.27 and 0.44 they leave at 0.48, 0.65 and 0.82, and the checks fall 5 ms to either
// side of the first and 5 ms after the others.
TEST_F(Scenes, OneWaveOfThreeFlyers)
{
    ExportScene scene(clock, 96, true);
    scene.appear();
    clock.advance(sceneMs(370));
    EXPECT_EQ(scene.flights(), 0);
    clock.advance(sceneMs(10));  // 0.38
    // Stops the test when flyers are missing, as the lines below index them.
    ASSERT_EQ(scene.flights(), 3);
    clock.advance(sceneMs(95));  // 0.475
    EXPECT_FALSE(scene.flyer(0).launched);
    clock.advance(sceneMs(10));  // 0.485
    EXPECT_TRUE(scene.flyer(0).launched);
    EXPECT_FALSE(scene.flyer(1).launched);
    clock.advance(sceneMs(170));  // 0.655
    EXPECT_TRUE(scene.flyer(1).launched);
    EXPECT_FALSE(scene.flyer(2).launched);
    clock.advance(sceneMs(170));  // 0.825
    EXPECT_TRUE(scene.flyer(2).launched);
    clock.advance(sceneMs(3000));
    EXPECT_EQ(scene.flyer(2).shown.target(), 0);

    // Filing again, or twice quickly, never starts a second wave.
    scene.setFiling(false);
    scene.setFiling(true);
    clock.advance(sceneMs(1000));
    EXPECT_EQ(scene.flights(), 3);

    ExportScene twice(clock, 96, false);
    twice.appear();
    // All three calls fall on the same clock instant, before the wave has begun; a wave for each
    // start would give six flyers.
    twice.setFiling(true);
    twice.setFiling(false);
    twice.setFiling(true);
    clock.advance(sceneMs(500));
    EXPECT_EQ(twice.flights(), 3);

    Motion::setReduceMotion(true);
    ExportScene reduced(clock, 96, true);
    reduced.appear();
    clock.advance(sceneMs(1000));
    EXPECT_EQ(reduced.flights(), 0);
}

TEST_F(Scenes, EachSceneIsOneLabelledImage)
{
    WelcomeScene welcome(clock, 140);
    EmptyScene empty(clock, 140, true);
    const std::pair<QuietStage*, const char*> scenes[] = {{&welcome, WelcomeScene::spokenLabel},
                                                          {&empty, EmptyScene::spokenLabel}};
    for (const auto& [scene, label] : scenes) {
        QAccessibleInterface* image = QAccessible::queryAccessibleInterface(scene);
        // Must hold before the pointer is used below.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->role(), QAccessible::Graphic);
        EXPECT_EQ(image->text(QAccessible::Name), QString::fromUtf8(label));
        // The drawn pieces must not show up as separate children.
        EXPECT_EQ(image->childCount(), 0);
        EXPECT_EQ(scene->height(), 140);
    }
}

TEST_F(Scenes, PaintsAtRestAndAtOddSizesWithoutFault)
{
    // With instant motion the scenes reach rest in appear(), so this test never advances the
    // clock.
    Motion::setInstant(true);
    for (const QSize size : {QSize(600, 180), QSize(0, 180), QSize(3, 1)}) {
        ExportScene scene(clock, size.height(), true);
        scene.resize(size);
        scene.appear();
        // An image without width is null and cannot be painted on; for this size only building,
        // resizing and appearing are tried.
        if (size.width() == 0)
            continue;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        scene.render(&image);
    }
    WelcomeScene welcome(clock, 180);
    welcome.resize(600, 180);
    welcome.appear();
    QImage image(600, 180, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Cleared to transparent, it can show an opaque pixel
    // below only where the scene painted one.
    image.fill(Qt::transparent);
    welcome.render(&image);
    // The clean page is drawn at rest: its middle is opaque paper.
    const QRectF frame = welcome.canvasFrame();
    // cut() gives a place within the canvas frame, so the frame's corner is added to reach the
    // widget's coordinates.
    const QPointF page = frame.topLeft() + welcome.state().cut(927, 347, 246, 333).center();
    EXPECT_EQ(qAlpha(image.pixel(page.toPoint())), 255);
    // TearDown resets only reduced motion, so the instant switch is put back here.
    Motion::setInstant(false);
}

}  // namespace
}  // namespace ostrel
