/*
 * Answers questions about a target's plans by scanning pasteTiers in catalogue order, so the first
 * match wins.
 */
#include "ostrelkit/fit/ContextTarget.h"

namespace ostrel {

PlanTier ContextTarget::conservativeTier() const
{
    if (pasteTiers.empty())
        return PlanTier{"\u2014", 0};
    const PlanTier* smallest = &pasteTiers.front();
    for (const PlanTier& tier : pasteTiers)
        if (tier.window < smallest->window)  // strict: the first of equal windows stays
            smallest = &tier;
    return *smallest;
}

bool ContextTarget::hasPlanChoice() const
{
    // Comparing with the first window is enough: 8, 8, 32 differs at the third, while an empty
    // list or a single plan gives false.
    for (const PlanTier& tier : pasteTiers)
        if (tier.window != pasteTiers.front().window)
            return true;
    return false;
}

std::string ContextTarget::label(const PlanTier& plan) const
{
    return hasPlanChoice() ? name + " " + plan.plan : name;
}

const PlanTier* ContextTarget::planNamed(std::string_view planName) const
{
    // The pointer leads into pasteTiers, so it lasts only while that list is unchanged.
    for (const PlanTier& tier : pasteTiers)
        if (tier.plan == planName)
            return &tier;
    return nullptr;
}

}  // namespace ostrel
