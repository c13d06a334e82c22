#pragma once

// What the fit estimate and the fit and scope sentences read of the application's state,
// as one plain value: the application model fills it, tests build it by hand.

#include "ostrelkit/fit/ContextTarget.h"
#include "ostrelkit/fit/ConversationTimeline.h"
#include "ostrelkit/fit/DatePreset.h"
#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/PlanTier.h"
#include "ostrelkit/fit/TokenMeter.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct FitInputs {
    // The current scope's facts.
    struct ScopeStats {
        int64_t messages = 0;
        std::optional<Date> rangeStart;
        std::optional<Date> rangeEnd;

        bool operator==(const ScopeStats&) const = default;
    };

    ContextTarget target;                    // the chosen AI target
    PlanTier plan;                           // the chosen plan of it
    DatePreset preset = DatePreset::all;
    std::optional<DateRange> customRange;    // counts only with the custom preset
    std::optional<TokenMeter> meter;         // absent until the page's first payload is measured
    std::optional<DateRange> activeBounds;   // the scope's bounds; absent for all, or without records
    std::optional<DateRange> conversationSpan;  // absent when no conversation is open
    bool pageEmpty = false;                  // the scope holds no messages
    bool fillInReady = true;                 // false while a prompt's topic is missing
    std::optional<ScopeStats> stats;
    std::vector<Transcript::HighlightMark> detected;  // the flagged items of the transcript
    std::optional<ConversationTimeline> timeline;     // of the open conversation's records

    // The bounds of a scope over records spanning `loaded`: none without records or for
    // `all`; the custom range for `custom`; a relative preset's range otherwise.
    static std::optional<DateRange> activeBoundsOf(DatePreset preset, const std::optional<DateRange>& customRange,
                                                   const std::optional<DateRange>& loaded);

    // The meter after a payload render: the payload's tokens, the plan's window, the
    // target's label and file limit, and the scope's message count.
    TokenMeter measure(int64_t tokens, int64_t messageCount) const;

    bool operator==(const FitInputs&) const = default;
};

}  // namespace ostrel
