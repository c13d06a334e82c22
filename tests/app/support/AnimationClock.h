#pragma once

// A clock for Qt's animations that moves only when a test advances it, so a test can look
// at an animation at its start, part way and at its end without waiting in real time.

#include <QAbstractAnimation>

namespace ostrel::test {

class AnimationClock final : public QAnimationDriver {
public:
    // Installed for every animation of the process while the clock exists.
    AnimationClock();
    ~AnimationClock() override;

    // Starts the animations asked for since the last step, then moves them all `ms` on.
    void advance(qint64 ms);
    qint64 elapsed() const override { return elapsed_; }

private:
    void advance() override { advanceAnimation(); }
    // Qt adds the clock's time to where its own time stood when the clock started.
    void start() override
    {
        elapsed_ = 0;
        QAnimationDriver::start();
    }

    qint64 elapsed_ = 0;
};

}  // namespace ostrel::test
