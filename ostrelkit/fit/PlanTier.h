#pragma once

// One plan of an AI target, with its paste window in tokens.

#include <cstdint>
#include <string>

namespace ostrel {

// One plan of an AI target: its name as the user sees it and its paste window, the
// largest payload in tokens that one pasted message of the plan accepts.
struct PlanTier {
    std::string plan;
    int64_t window = 0;

    bool operator==(const PlanTier&) const = default;
};

}  // namespace ostrel
