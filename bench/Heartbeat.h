#pragma once

// A timer on the GUI thread that fires every few milliseconds while the event loop runs: how
// late it fired at worst is the longest anything else held the thread.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace ostrel::bench {

class Heartbeat {
public:
    // Beats later than this are counted apart: the longest the GUI thread may be held.
    static constexpr double budgetMs = 50;

    explicit Heartbeat(int intervalMs = 10) : interval_(intervalMs)
    {
        clock_.start();
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    }
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    // Beats from now on, with nothing counted yet.
    void start()
    {
        reset();
        timer_.start(interval_);
    }
    void stop() { timer_.stop(); }
    // Forgets what was counted; the next beat is timed from now.
    void reset()
    {
        last_ = now();
        worst_ = 0;
        worstAt_ = 0;
        overBudget_ = 0;
    }

    // Milliseconds since the heartbeat was made.
    double now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
    // The latest beat since the last reset, in milliseconds, and when it came.
    double worst() const { return worst_; }
    double worstAt() const { return worstAt_; }
    // Beats more than `budgetMs` late since the last reset.
    int overBudget() const { return overBudget_; }

private:
    void beat()
    {
        const double at = now();
        const double late = at - last_ - interval_;
        if (late > worst_) {
            worst_ = late;
            worstAt_ = at;
        }
        overBudget_ += late > budgetMs ? 1 : 0;
        last_ = at;
    }

    int interval_;
    QElapsedTimer clock_;
    QTimer timer_;
    double last_ = 0;
    double worst_ = 0;
    double worstAt_ = 0;
    int overBudget_ = 0;
};

}  // namespace ostrel::bench
