/*
 * Maps numbers to steps, steps to their neighbours, and steps to the areas they point at.
 */
#include "app/tour/TourStep.h"

namespace ostrel {

std::optional<TourStep> tourStepFromRaw(int raw)
{
    if (raw < 0 || raw >= tourStepCount)
        return std::nullopt;
    return static_cast<TourStep>(raw);
}

// The range check in tourStepFromRaw ends the tour's order: quickCopy gives 7 and so nothing, just
// as previousStep gets -1 from who.
std::optional<TourStep> nextStep(TourStep step)
{
    return tourStepFromRaw(rawValue(step) + 1);
}

std::optional<TourStep> previousStep(TourStep step)
{
    return tourStepFromRaw(rawValue(step) - 1);
}

std::vector<TourTarget> tourStepTargets(TourStep step)
{
    switch (step) {
    case TourStep::who: return {TourTarget::sidebar};
    case TourStep::howMuch: return {TourTarget::howMuch, TourTarget::timeline};
    case TourStep::whichAI: return {TourTarget::whichAI, TourTarget::fit};
    case TourStep::read: return {TourTarget::page, TourTarget::header, TourTarget::actionBar};
    case TourStep::prompts: return {TourTarget::prompts};
    case TourStep::copy: return {TourTarget::copy};
    case TourStep::quickCopy: return {};
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace ostrel
