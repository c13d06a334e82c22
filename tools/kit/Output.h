#pragma once

// Output conventions shared by the subcommands: JSON Lines with the kit's field names in
// insertion order, dates as ISO 8601 UTC.

#include "ostrelkit/base/Date.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <optional>
#include <string>

namespace ostrel::kit {

using Json = nlohmann::ordered_json;

// "2024-03-01T12:00:05Z": whole seconds, floored.
std::string isoDate(Date date);
// The same with the fraction kept when there is one ("2024-03-01T12:00:05.25Z").
std::string isoDateWithFraction(Date date);

Json jsonDate(const std::optional<Date>& date);

// One JSON value on one line; invalid UTF-8 is replaced, never fatal.
void writeLine(std::ostream& out, const Json& value);

}  // namespace ostrel::kit
