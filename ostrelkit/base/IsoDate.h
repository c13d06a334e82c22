#pragma once

// ISO 8601 date texts in UTC and whole seconds, written and read.

#include "ostrelkit/base/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// "2024-03-01T12:00:05Z": UTC in whole seconds, the fraction dropped.
std::string isoDateText(Date date);
// Exactly that form back; nothing for any other text.
std::optional<Date> parseIsoDate(std::string_view text);

// The current time.
Date currentDate();

}  // namespace ostrel
