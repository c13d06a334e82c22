#pragma once

// Whether other date ranges would fit the chosen plan, judged from the timeline without rendering.

#include "ostrelkit/fit/ConversationTimeline.h"
#include "ostrelkit/fit/DatePreset.h"
#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/FitInputs.h"

#include <unicode/calendar.h>

#include <cstdint>
#include <optional>

namespace ostrel {

// Whether ranges other than the measured one would fit the chosen plan, judged from the
// timeline's byte counts without rendering, corrected by a ratio calibrated against the
// page's exact measurement. Built per use; reads the inputs at each call.
struct FitEstimate {
    const FitInputs& inputs;
    const ConversationTimeline& timeline;
    double ratio = 1;  // measured tokens per estimated token; calibrated values lie in [0.5, 2.5]

    // The ratio of the meter's tokens to the timeline's estimate of the same scope; nothing
    // without a meter of at least one message or with an estimate of no bytes.
    static std::optional<double> calibrate(const FitInputs& inputs, const ConversationTimeline& timeline);

    // The paste limit of the chosen plan, and the timeline bytes it stands for at `ratio`.
    int64_t pasteLimit() const;
    int64_t byteBudget() const;

    // The range a preset covers in the open conversation; nothing for custom or without one.
    std::optional<DateRange> range(DatePreset preset) const;
    // Whether a preset's range fits: exact from the meter for the current preset, else estimated.
    std::optional<bool> fits(DatePreset preset) const;
    // The earliest start whose range up to `end` fits; nothing when all before `end` fits.
    std::optional<Date> fitStart(Date end) const;
    // The range Trim to Fit sets: the fit start rounded up to a day boundary of `calendar`,
    // up to the scope's end; nothing when there is nothing to trim.
    std::optional<DateRange> trimmedRange(const icu::Calendar& calendar) const;
    // Whether Trim to Fit has something to do: the measured payload is over the paste limit
    // and a trimmed range exists. A payload that fits is left alone whatever the byte
    // estimate says.
    bool canTrim(const icu::Calendar& calendar) const;
};

}  // namespace ostrel
