#pragma once

// Marks a user still in first-run setup as having seen this version's notes, and opens
// the What's New sheet by itself half a second after the window has become calm (ready,
// set up, no setup page, sheet, pending output or tour over it). Each change of that
// state starts the wait again.

#include <QObject>

#include "app/platform/Scheduler.h"
#include "app/tour/WhatsNew.h"

#include <functional>

namespace ostrel {

class AppModel;

class WhatsNewHookup : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds wait{500};

    struct Inputs {
        AppModel& model;
        Scheduler& scheduler;
        // Whether setup, terms or access pages cover the window; none: never.
        std::function<bool()> setupShowing;
        // Whether a tour runs; none: never.
        std::function<bool()> tourActive;
    };

    WhatsNewHookup(Inputs inputs, QObject* parent = nullptr);
    ~WhatsNewHookup() override;

    // The content came on screen: marks a new user, then starts waiting.
    void appeared();
    // Something the readiness reads may have changed (setup, the tour).
    void readinessChanged();
    WhatsNewReadiness readiness() const;
    bool waiting() const { return waiting_; }

private:
    void run();
    bool allowed() const;

    Inputs in_;
    std::optional<WhatsNewReadiness> last_;
    Scheduler::Handle pending_;
    bool waiting_ = false;
};

}  // namespace ostrel
