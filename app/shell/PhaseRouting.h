#pragma once

// Which screen the main window shows for each phase of the model, and its texts.

#include "app/model/ModelPhase.h"

#include <string>

namespace ostrel {

struct PhaseScreen {
    enum class Kind {
        loading,     // the spinner and one line
        main,        // the sidebar and the page
        onboarding,  // the access page of the setup flow
        unsupported,
        noDatabase,
        empty,
        downloading,
        failed,
    };

    Kind kind;
    std::string text;     // loading: the line under the spinner; failed: the title
    std::string message;  // failed: the phase's message
    // What the screen is called where it is not built yet ("OnboardingView").
    std::string viewName;

    bool operator==(const PhaseScreen&) const = default;
};

PhaseScreen phaseScreen(const ModelPhase& phase);

// The title of every failure screen.
inline constexpr const char* failedTitle = "Ostrel could not read your messages";

}  // namespace ostrel
