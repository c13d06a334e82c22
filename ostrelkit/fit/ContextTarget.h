#pragma once

// One AI chat assistant with its context size and plans.

#include "ostrelkit/fit/PlanTier.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// One AI chat assistant: a context size for a payload handed over as a file, and its
// plans in catalogue order.
struct ContextTarget {
    std::string id;    // saved as the user's choice
    std::string name;  // shown
    int64_t apiContext = 0;
    std::vector<PlanTier> pasteTiers;

    // The plan with the smallest window, the first of equal ones; a target without plans
    // gives "—" with window 0.
    PlanTier conservativeTier() const;
    // Whether the plans have at least two different windows; names alone do not count.
    bool hasPlanChoice() const;
    // The name, and the plan's name after a space when the target has a plan choice.
    std::string label(const PlanTier& plan) const;
    // The plan of that name, or nothing.
    const PlanTier* planNamed(std::string_view name) const;

    bool operator==(const ContextTarget&) const = default;
};

}  // namespace ostrel
