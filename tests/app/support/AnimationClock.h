#pragma once

// Drives every Qt animation of a test by hand: while it lives, animations advance only when
// the test moves this clock, so a test can look at the middle and the end of a motion
// without waiting in real time.

#include <QAnimationDriver>
#include <QCoreApplication>

namespace ostrel {

class AnimationClock : public QAnimationDriver {
public:
    AnimationClock() { install(); }
    ~AnimationClock() override { uninstall(); }
    AnimationClock(const AnimationClock&) = delete;
    AnimationClock& operator=(const AnimationClock&) = delete;

    // Lets animations started since the last step register, then moves time on and steps
    // every running animation once.
    void advance(int milliseconds)
    {
        // Starting goes through two queued calls: one registers the animation, the next
        // starts the timer that runs it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A step at the old time fixes where the newly started animations begin.
        QAnimationDriver::advance();
        elapsed_ += milliseconds;
        QAnimationDriver::advance();
    }

    qint64 elapsed() const override { return elapsed_; }

private:
    qint64 elapsed_ = 0;
};

}  // namespace ostrel
