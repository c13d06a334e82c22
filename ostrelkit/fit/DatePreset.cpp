/*
 * Turns presets into their raw text and back, and into date ranges. relativeRange takes its length
 * from spanSeconds and passes on its empty result, so the presets without a length are decided in
 * one place.
 */
#include "ostrelkit/fit/DatePreset.h"

#include <algorithm>

namespace ostrel {

std::string_view rawValue(DatePreset preset)
{
    switch (preset) {
    case DatePreset::all: return "All";
    case DatePreset::year: return "1y";
    case DatePreset::sixMonths: return "6mo";
    case DatePreset::ninetyDays: return "90d";
    case DatePreset::thirtyDays: return "30d";
    case DatePreset::custom: return "Custom";
    }
    return "All";
}

std::optional<DatePreset> datePresetFromRawValue(std::string_view text)
{
    // Searches through rawValue itself, so the texts are written once; a preset left out of
    // allDatePresets could not be read back.
    for (const DatePreset preset : allDatePresets)
        if (rawValue(preset) == text)
            return preset;
    return std::nullopt;
}

std::optional<double> spanSeconds(DatePreset preset)
{
    constexpr double day = 86'400;
    switch (preset) {
    case DatePreset::year: return 365 * day;
    case DatePreset::sixMonths: return 182 * day;
    case DatePreset::ninetyDays: return 90 * day;
    case DatePreset::thirtyDays: return 30 * day;
    case DatePreset::all:
    case DatePreset::custom: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DateRange> relativeRange(DatePreset preset, DateRange history)
{
    const auto span = spanSeconds(preset);
    if (!span)
        return std::nullopt;
    // A history of 10 days with the 30-day preset starts at its oldest message, not 20 days before
    // it.
    return DateRange{std::max(Date{history.upper.unixSeconds - *span}, history.lower), history.upper};
}

}  // namespace ostrel
