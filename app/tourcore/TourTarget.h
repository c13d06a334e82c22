#pragma once

// The areas of the main page the guided tour points at, by name.

#include <QString>

#include <array>
#include <optional>

namespace ostrel {

enum class TourTarget {
    sidebar,    // the whole sidebar column
    howMuch,    // the header's How much control
    timeline,   // the header's timeline strip
    whichAI,    // the header's Which AI control
    fit,        // the fit sentence under the header controls
    header,     // the page header floating over the transcript
    page,       // the transcript page
    actionBar,  // the action bar at the bottom of the page
    prompts,    // the action bar's prompt menu
    copy,       // the action bar's main button (Copy or Save)
};

inline constexpr std::array<TourTarget, 10> allTourTargets = {
    TourTarget::sidebar, TourTarget::howMuch, TourTarget::timeline,  TourTarget::whichAI, TourTarget::fit,
    TourTarget::header,  TourTarget::page,    TourTarget::actionBar, TourTarget::prompts, TourTarget::copy,
};

// The area's name as code spells it ("howMuch"), and back; nothing for an unknown name.
QString tourTargetName(TourTarget target);
std::optional<TourTarget> tourTargetNamed(const QString& name);

}  // namespace ostrel
