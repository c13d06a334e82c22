#pragma once

// Holds every Qt animation of the process where a picture left it: time moves only when the
// picture says so, so a view can be pictured part of the way through its motion. Give it the
// picture as its owner to hold the motion until the picture is taken.

#include <QAnimationDriver>
#include <QCoreApplication>

namespace ostrel::shots {

class StillClock final : public QAnimationDriver {
public:
    explicit StillClock(QObject* owner = nullptr) : QAnimationDriver(owner) { install(); }
    ~StillClock() override { uninstall(); }
    StillClock(const StillClock&) = delete;
    StillClock& operator=(const StillClock&) = delete;

    // The driver's own step, which moves by no time here.
    using QAnimationDriver::advance;
    // Starts the animations asked for since the last step, then moves them all on.
    void advance(int milliseconds)
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QAnimationDriver::advance();
        elapsed_ += milliseconds;
        QAnimationDriver::advance();
    }
    qint64 elapsed() const override { return elapsed_; }

private:
    qint64 elapsed_ = 0;
};

}  // namespace ostrel::shots
