/*
 * Checks animation progress as a function of seconds, and which animation a change gets. Springs
 * are compared with the closed formula of a damped spring, and curves with their duration, their
 * symmetry and a Bezier built from the same numbers. The Motion switches are static and shared by
 * the whole process, so the last test sets them and puts them back.
 */
#include "app/style/Animation.h"
#include "app/style/Motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ostrel;

TEST(Animation, SpringsFollowTheirClosedForm)
{
    struct Case {
        const char* name;
        const Animation& animation;
        double response;
        double damping;
    };
    const Case cases[] = {
        {"snap", Motion::snap(), 0.24, 1.0},   {"settle", Motion::settle(), 0.38, 1.0},
        {"drop", Motion::drop(), 0.42, 0.72},  {"scene", Motion::scene(), 0.62, 0.9},
        {"glide", Motion::glide(), 0.45, 0.85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The response is the period of the undamped spring: 0.24 s gives about 26.2 radians per
        // second.
        const double omega = 2 * std::numbers::pi / c.response;
        const auto expected = [&](double t) {
            // Critical damping needs its own formula: the damped frequency below would be 0 and is
            // divided by.
            if (c.damping >= 1)
                return 1 - std::exp(-omega * t) * (1 + omega * t);
            const double damped = omega * std::sqrt(1 - c.damping * c.damping);
            return 1 - std::exp(-c.damping * omega * t) *
                           (std::cos(damped * t) + c.damping * omega / damped * std::sin(damped * t));
        };
        EXPECT_EQ(c.animation.kind(), Animation::Kind::spring);
        EXPECT_EQ(c.animation.progress(0), 0);
        for (const double t : {0.02, 0.1, c.response / 2, c.response})
            EXPECT_NEAR(c.animation.progress(t), expected(t), 1e-9) << "at " << t;
        // At rest: exactly the target from the duration on, and about 0.1 % away just before.
        EXPECT_EQ(c.animation.progress(c.animation.duration()), 1);
        EXPECT_NEAR(c.animation.progress(c.animation.duration() - 0.002), 1, 0.0012);
        EXPECT_GT(c.animation.duration(), c.response);
        // For snap these bounds put the duration between 0.24 and 0.96 s.
        EXPECT_LT(c.animation.duration(), 4 * c.response);
    }
}

TEST(Animation, CriticalSpringsNeverOvershootAndBouncyOnesDo)
{
    double snapPeak = 0;
    double dropPeak = 0;
    // One second in steps of a millisecond covers the drop's peak, which its formula puts near
    // 1.04 at about 0.3 s.
    for (double t = 0; t < 1; t += 0.001) {
        snapPeak = std::max(snapPeak, Motion::snap().progress(t));
        dropPeak = std::max(dropPeak, Motion::drop().progress(t));
    }
    EXPECT_LE(snapPeak, 1.0);
    EXPECT_GT(dropPeak, 1.02);
}

TEST(Animation, CurvesRunTheirDurationAlongTheBezier)
{
    EXPECT_NEAR(Motion::fade().duration(), 0.16, 1e-12);
    EXPECT_NEAR(Motion::reduced().duration(), 0.2, 1e-12);
    EXPECT_EQ(Motion::fade().durationMilliseconds().count(), 160);
    // (0.23, 1), (0.32, 1) rushes out: most of the way there within the first quarter.
    EXPECT_GT(Motion::fade().progress(0.04), 0.6);
    EXPECT_LT(Motion::fade().progress(0.04), 0.9);
    // Ease-in-out is symmetric about its middle.
    EXPECT_NEAR(Motion::reduced().progress(0.1), 0.5, 1e-6);
    // 0.05 and 0.15 s lie equally far from the middle of 0.2 s, so their progress adds up to 1.
    EXPECT_NEAR(Motion::reduced().progress(0.05) + Motion::reduced().progress(0.15), 1, 1e-6);
    for (const double t : {0.0, 0.03, 0.08, 0.12, 0.16})
        EXPECT_NEAR(Motion::fade().progress(t), Animation::curve(0.23, 1, 0.32, 1, 0.16).progress(t), 1e-12);
}

TEST(Motion, ChangesAnimateOnlyWhenNothingSaysOtherwise)
{
    struct Case {
        bool instant;
        bool keyEvent;
        bool reduce;
        const char* expected;  // "preset", "reduced" or "none"
    };
    // A key event or the instant switch means no animation, even with reduced motion on; reduced
    // motion counts only when neither applies.
    const Case cases[] = {
        {false, false, false, "preset"}, {false, false, true, "reduced"}, {false, true, false, "none"},
        {false, true, true, "none"},     {true, false, false, "none"},
    };
    for (const Case& c : cases) {
        Motion::setInstant(c.instant);
        Motion::setReduceMotion(c.reduce);
        Motion::setKeyEventProbe([&c] { return c.keyEvent; });
        const auto chosen = Motion::forChange(Motion::settle());
        // The preset passed in is a spring and the reduced one a curve, so the kind tells them
        // apart.
        const std::string got = !chosen ? "none" : chosen->kind() == Animation::Kind::spring ? "preset" : "reduced";
        EXPECT_EQ(got, c.expected) << "instant " << c.instant << " key " << c.keyEvent << " reduce " << c.reduce;
    }
    // The probe refers to a loop row that no longer exists, and the switches would carry over into
    // later tests.
    Motion::setInstant(false);
    Motion::setReduceMotion(false);
    Motion::setKeyEventProbe({});
}
