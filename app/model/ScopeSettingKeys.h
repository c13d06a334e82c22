#pragma once

// The settings keys of the chosen AI and plan, which the model reads at start and writes at
// each choice.

#include <string_view>

namespace ostrel {

inline constexpr std::string_view targetKey = "scope.targetID";
inline constexpr std::string_view planKey = "scope.planName";

}  // namespace ostrel
