#pragma once

// The one way out the fit sentence offers when the payload is too long: the widest shorter
// range that fits, or trimming to fit.

#include "ostrelkit/fit/DatePreset.h"
#include "ostrelkit/fit/FitAnswer.h"
#include "ostrelkit/fit/TokenMeter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

struct FitSuggestion {
    enum class Kind { range, trim };
    Kind kind = Kind::trim;
    DatePreset preset = DatePreset::all;  // the range to switch to, for `range`
    std::string title;
    std::string tooltip;

    // What the estimate and the model answer about one preset.
    struct Probe {
        std::function<std::optional<bool>(DatePreset)> fits;
        std::function<std::optional<int64_t>(DatePreset)> messageCount;
        bool canTrim = false;  // the estimate has a trimmed range
    };

    // Only for the two too-long answers and only with an estimate. While the meter is over
    // the margin, the widest of the four presets that is not the current one, fits and holds
    // messages; otherwise, or when none qualifies, trimming when it is possible.
    // `trimShortcut` is the Trim to Fit command's key sequence as the desktop writes it.
    static std::optional<FitSuggestion> of(FitAnswer answer, bool hasEstimate, const std::optional<TokenMeter>& meter,
                                           DatePreset current, const Probe& probe, const std::string& trimShortcut);

    // "Last year", "Last 6 months", "Last 3 months", "Last month"; empty for the others.
    static std::string rangeName(DatePreset preset);

    bool operator==(const FitSuggestion& other) const
    {
        return kind == other.kind && preset == other.preset && title == other.title && tooltip == other.tooltip;
    }
};

}  // namespace ostrel
