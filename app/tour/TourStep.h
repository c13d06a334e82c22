#pragma once

// The seven steps of the guided tour, in order, with the areas each points at.

#include "app/tourcore/TourTarget.h"

#include <array>
#include <optional>
#include <vector>

namespace ostrel {

enum class TourStep { who = 0, howMuch = 1, whichAI = 2, read = 3, prompts = 4, copy = 5, quickCopy = 6 };

inline constexpr int tourStepCount = 7;
inline constexpr std::array<TourStep, tourStepCount> allTourSteps = {
    TourStep::who,     TourStep::howMuch, TourStep::whichAI,  TourStep::read,
    TourStep::prompts, TourStep::copy,    TourStep::quickCopy,
};

// The step of a stored number; nothing outside 0 to 6.
std::optional<TourStep> tourStepFromRaw(int raw);
inline int rawValue(TourStep step) { return static_cast<int>(step); }
std::optional<TourStep> nextStep(TourStep step);
std::optional<TourStep> previousStep(TourStep step);
// The areas the step points at; none on the last step.
std::vector<TourTarget> tourStepTargets(TourStep step);

}  // namespace ostrel
