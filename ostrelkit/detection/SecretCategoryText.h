#pragma once

// The words the interface uses for each kind of flagged item.

#include "ostrelkit/detection/SecretCategory.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

// "password" for a count of 1, "passwords" for any other count.
std::string foundNoun(SecretCategory category, int64_t count);
// The name of the symbol shown beside the category in the list of detectors.
std::string_view reviewSymbol(SecretCategory category);

}  // namespace ostrel
