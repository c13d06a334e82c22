#pragma once

// The software-update hookup. Linux software is updated by its package manager, so the
// updater never can check and makes no connection; it is still started once, when
// onboarding is complete, so that the rule holds for whatever takes its place.

namespace ostrel {

class UpdaterController {
public:
    // Starts the updater the first time onboarding is found complete; never again.
    void startIfReady(bool onboardingComplete);

    bool didStart() const { return didStart_; }
    int starts() const { return starts_; }
    // "Check for Updates…" is enabled only while this is true.
    bool canCheckForUpdates() const { return false; }

private:
    bool didStart_ = false;
    int starts_ = 0;
};

}  // namespace ostrel
