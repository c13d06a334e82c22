#pragma once

// Whether setup covers the main window, in which mode, which steps that mode walks and
// which step is on screen: a value rebuilt from the model and the access watcher at every
// change, never stored.

#include "app/model/ModelPhase.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class AppModel;
class FullDiskAccess;

// The setup pages in their fixed order; `page` is the position in that order.
enum class SetupStep { welcome, ask, terms, access, tip };

// The ways setup covers the window: a first run, a replay of the welcome pages, the access
// page alone, the terms alone.
enum class SetupMode { firstRun, replay, access, terms };

int page(SetupStep step);
std::string_view rawValue(SetupStep step);

struct SetupRoute {
    bool replay = false;
    bool welcomeCompleted = false;
    std::optional<std::string> acceptedLegalVersion;
    std::string currentLegalVersion;
    bool setupThisLaunch = false;
    ModelPhase phase;
    bool accessGranted = false;
    bool accessNeeded = false;

    static SetupRoute of(const AppModel& model, bool setupThisLaunch, const FullDiskAccess& access);

    std::optional<SetupMode> mode() const;
    std::vector<SetupStep> steps(SetupMode mode) const;
    // The step on screen, given the flow's own step.
    SetupStep step(SetupMode mode, SetupStep local) const;

    bool currentTermsAccepted() const { return acceptedLegalVersion == currentLegalVersion; }
    bool operator==(const SetupRoute&) const = default;
};

}  // namespace ostrel
