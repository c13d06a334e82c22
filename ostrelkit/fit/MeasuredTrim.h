#pragma once

// Trim to Fit made sure: the estimated trimmed range, its start moved to a later day until the
// payload measured over it fits the plan.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/FitEstimate.h"

#include <unicode/calendar.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace ostrel {

// The timeline's byte counts are spread evenly over each bin, so a range that ends the
// estimate's budget inside a busy week or month can hold more than the estimate says, and its
// payload then misses the paste limit by a few messages. This search keeps the estimate's
// range when its measured payload fits; otherwise it moves the start on to later days that
// hold messages, measuring each candidate, and answers the earliest such day whose range fits.
struct MeasuredTrim {
    // The payload's tokens over a range as the page would render it; nothing once the work
    // is to stop.
    using Measure = std::function<std::optional<int64_t>(const DateRange&)>;

    // `dates` are the conversation's message dates in ascending order; `calendar` gives the
    // days. Nothing when the estimate has nothing to trim, when not even the last day's range
    // fits, or when `measure` stopped.
    static std::optional<DateRange> range(const FitEstimate& estimate, std::span<const Date> dates,
                                          const icu::Calendar& calendar, const Measure& measure);
};

}  // namespace ostrel
