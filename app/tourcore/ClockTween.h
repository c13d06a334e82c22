#pragma once

// A progress from 0 to 1 along one animation of the kit, timed on a scheduler so that a
// view's motion follows the same clock as its waits (and a test's fake clock). It tells its
// owner to repaint through `changed` about sixty times a second while it runs.

#include <QObject>

// After the Qt headers: the tool that reads the headers for signals needs that order.
#include "app/platform/Scheduler.h"
#include "app/style/Animation.h"

#include <optional>

namespace ostrel {

class ClockTween : public QObject {
    Q_OBJECT
public:
    static constexpr Scheduler::Duration frame = std::chrono::milliseconds(16);

    ClockTween(Scheduler& scheduler, double initial, QObject* parent = nullptr);
    ~ClockTween() override;

    // Runs from 0 to 1 along `animation`, starting after `delay`; none: at 1 at once.
    void start(std::optional<Animation> animation, Scheduler::Duration delay = Scheduler::Duration::zero());
    // Stops where the animation would end, or at `value`.
    void jumpTo(double value);
    // The eased progress now (a spring may pass 1 on its way).
    double value() const { return value_; }
    bool running() const { return animation_.has_value(); }

signals:
    void changed();
    // The animation has come to rest at its end.
    void finished();

private:
    void tick();

    Scheduler& scheduler_;
    double value_;
    std::optional<Animation> animation_;
    Scheduler::TimePoint start_{};
    Scheduler::Handle next_;
};

}  // namespace ostrel
