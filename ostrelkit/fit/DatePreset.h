#pragma once

// The choices of how much of a conversation is in scope.

#include "ostrelkit/base/DateRange.h"

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

// How much of a conversation is in scope. A relative preset counts back from the newest
// message in days of 86,400 seconds, never from the current time.
enum class DatePreset { all, year, sixMonths, ninetyDays, thirtyDays, custom };

inline constexpr std::array<DatePreset, 6> allDatePresets{DatePreset::all,        DatePreset::year,
                                                          DatePreset::sixMonths,  DatePreset::ninetyDays,
                                                          DatePreset::thirtyDays, DatePreset::custom};

// "All", "1y", "6mo", "90d", "30d", "Custom".
std::string_view rawValue(DatePreset preset);
// The case of exactly that raw value (letter case counts), or nothing.
std::optional<DatePreset> datePresetFromRawValue(std::string_view rawValue);
// The span of a relative preset in seconds; nothing for `all` and `custom`.
std::optional<double> spanSeconds(DatePreset preset);
// The range a relative preset covers in a history from `oldest` to `newest`: from the
// later of (newest − span) and oldest, to newest. Nothing for `all` and `custom`.
std::optional<DateRange> relativeRange(DatePreset preset, DateRange history);

}  // namespace ostrel
