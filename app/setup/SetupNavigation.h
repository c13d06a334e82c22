#pragma once

// The setup flow's own state and moves, apart from its widgets: the step chosen by
// navigation, the direction of the last move, the two acknowledgements of the terms step,
// what each step shows and offers, and the start of the model once access is granted.

// moc cannot read the standard library headers the clock brings in.
#ifndef Q_MOC_RUN
#include "app/platform/Scheduler.h"
#endif
#include "app/setup/SetupRoute.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <string>

namespace ostrel {

class AppModel;
class FullDiskAccess;

class SetupNavigation final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds grantWait{900};
    static constexpr std::chrono::milliseconds grantWaitReduced{400};

    // What one step shows and offers.
    struct Page {
        std::string title;
        std::string message;
        std::string primary;   // the right-hand button; "" on the granted access page
        bool showsBack = false;
        bool showsAccessActions = false;  // "Check Again" and "Relaunch"
        bool primaryEnabled = true;
        std::string primaryTooltip;
        int actionsWidth = 560;
        bool operator==(const Page&) const = default;
    };

    // `reduceMotion` answers whether the desktop asks for less motion; none: never.
    SetupNavigation(SetupMode mode, AppModel& model, FullDiskAccess& access, Scheduler& scheduler,
                    std::function<bool()> reduceMotion = {}, QObject* parent = nullptr);

    SetupMode mode() const { return mode_; }
    SetupStep local() const { return local_; }
    bool forward() const { return forward_; }
    bool agreedToDocs() const { return agreedToDocs_; }
    bool acknowledgedPlatform() const { return acknowledgedPlatform_; }
    void setAgreedToDocs(bool on);
    void setAcknowledgedPlatform(bool on);
    bool canAgree() const { return agreedToDocs_ && acknowledgedPlatform_; }

    SetupRoute route() const;
    std::vector<SetupStep> steps() const;
    SetupStep step() const;
    int page() const { return ostrel::page(step()); }
    // The position of the step among the mode's steps, 0 when it is not among them.
    int current() const;
    int dots() const { return static_cast<int>(steps().size()); }
    Page shown() const;
    static Page pageOf(SetupStep step, SetupMode mode, bool firstOfSteps, bool granted, bool canAgree);

    // The primary action of welcome, ask and tip; on terms it agrees when it may.
    void advance();
    // Moves `count` steps within the mode's steps; outside them nothing happens.
    void go(int count);
    void agree();

    // The access page came on screen / went away: the watcher's poll follows it.
    void accessAppeared();
    void accessDisappeared();

signals:
    // Anything the flow shows may have changed.
    void changed();
    // The step on screen changed; `forward` tells the direction.
    void stepChanged();

private:
    void grantedChanged();

    SetupMode mode_;
    AppModel& model_;
    FullDiskAccess& access_;
    Scheduler& scheduler_;
    std::function<bool()> reduceMotion_;
    SetupStep local_ = SetupStep::welcome;
    bool forward_ = true;
    bool agreedToDocs_ = false;
    bool acknowledgedPlatform_ = false;
    SetupStep lastStep_;
};

}  // namespace ostrel
