/*
 * Latches the first call made with onboarding complete, so starts_ goes no higher than one.
 */
#include "app/shell/UpdaterController.h"

namespace ostrel {

void UpdaterController::startIfReady(bool onboardingComplete)
{
    if (!onboardingComplete || didStart_)
        return;
    didStart_ = true;
    ++starts_;
}

}  // namespace ostrel
