/*
 * Turns a snapshot of the model and the access watcher into the setup mode, that mode's steps and
 * the step on screen. of() takes the snapshot, and the other methods compute from its fields
 * alone, so they need no live objects. mode() is a chain of checks in which the first match wins.
 */
#include "app/setup/SetupRoute.h"

#include "app/model/AppModel.h"
#include "app/setup/FullDiskAccess.h"

namespace ostrel {

int page(SetupStep step)
{
    // The enumerator's order is the page number, welcome 0 to tip 4, so reordering SetupStep
    // renumbers the pages.
    return static_cast<int>(step);
}

std::string_view rawValue(SetupStep step)
{
    switch (step) {
    case SetupStep::welcome: return "welcome";
    case SetupStep::ask: return "ask";
    case SetupStep::terms: return "terms";
    case SetupStep::access: return "access";
    case SetupStep::tip: return "tip";
    }
    return "welcome";
}

SetupRoute SetupRoute::of(const AppModel& model, bool setupThisLaunch, const FullDiskAccess& access)
{
    SetupRoute route;
    route.replay = model.replayWelcome();
    route.welcomeCompleted = model.welcomeCompleted();
    route.acceptedLegalVersion = model.legalAcceptedVersion();
    route.currentLegalVersion = std::string(AppModel::legalVersion);
    route.setupThisLaunch = setupThisLaunch;
    route.phase = model.phase();
    route.accessGranted = access.granted();
    route.accessNeeded = access.needed();
    return route;
}

std::optional<SetupMode> SetupRoute::mode() const
{
    using Kind = ModelPhase::Kind;
    // Replay comes first, so it shows even when the welcome and the terms are long done.
    if (replay)
        return SetupMode::replay;
    if (!welcomeCompleted)
        return SetupMode::firstRun;
    // An accepted version that was never set compares unequal to any string, so it counts as not
    // accepted.
    if (!currentTermsAccepted())
        return setupThisLaunch ? SetupMode::firstRun : SetupMode::terms;
    if (setupThisLaunch && phase.is(Kind::needsAccess))
        return SetupMode::firstRun;
    // Without a grant, a launch that did not begin with setup gets no mode here, even in the
    // needsAccess phase.
    if (!accessGranted)
        return std::nullopt;
    // Access has been granted: setup stays up only while the model checks and loads, so
    // the access page's "opening" line shows until the phase moves on.
    if (phase.is(Kind::checking) || phase.is(Kind::loadingConversations))
        return setupThisLaunch ? SetupMode::firstRun : SetupMode::access;
    return std::nullopt;
}

std::vector<SetupStep> SetupRoute::steps(SetupMode mode) const
{
    switch (mode) {
    case SetupMode::firstRun:
        // Only the list depends on accessNeeded; step() answers access without looking at it.
        if (accessNeeded)
            return {SetupStep::welcome, SetupStep::ask, SetupStep::terms, SetupStep::access};
        return {SetupStep::welcome, SetupStep::ask, SetupStep::terms};
    case SetupMode::replay:
        return {SetupStep::welcome, SetupStep::tip};
    case SetupMode::access:
        return {SetupStep::access};
    case SetupMode::terms:
        return {SetupStep::terms};
    }
    return {};
}

SetupStep SetupRoute::step(SetupMode mode, SetupStep local) const
{
    switch (mode) {
    case SetupMode::access:
        return SetupStep::access;
    case SetupMode::terms:
        return SetupStep::terms;
    case SetupMode::replay:
        return local;
    case SetupMode::firstRun:
        // Both conditions must hold. With the welcome completed but an older version accepted, the
        // flow stays on its local step.
        return welcomeCompleted && currentTermsAccepted() ? SetupStep::access : local;
    }
    return local;
}

}  // namespace ostrel
