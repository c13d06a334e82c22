#pragma once

// Dates in the settings: written as ISO 8601 UTC text; a value that does not parse reads
// as missing.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/platform/Settings.h"

#include <optional>
#include <string_view>

namespace ostrel {

std::optional<Date> readDate(const Settings& settings, std::string_view key);
void writeDate(Settings& settings, std::string_view key, Date date);

}  // namespace ostrel
