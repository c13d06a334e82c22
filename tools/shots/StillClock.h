#pragma once

// Holds Qt's animations where a picture left them while it exists (parent it to the
// picture's widget), so a picture can be taken part way through a motion.

#include <QAbstractAnimation>
#include <QCoreApplication>

namespace ostrel::shots {

class StillClock final : public QAnimationDriver {
public:
    StillClock() { install(); }
    ~StillClock() override { uninstall(); }
    qint64 elapsed() const override { return elapsed_; }

    // Starts the animations asked for since the last call, then moves them all `ms` on.
    void moveOn(qint64 ms)
    {
        // Qt starts a new animation in two queued steps (its timer, then the clock's).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        advanceAnimation();
        elapsed_ += ms;
        advanceAnimation();
    }

private:
    void advance() override { advanceAnimation(); }

    qint64 elapsed_ = 0;
};

}  // namespace ostrel::shots
