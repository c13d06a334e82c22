#pragma once

// A closed span of time, both ends included.

#include "ostrelkit/base/Date.h"

namespace ostrel {

// A closed span of time: both `lower` and `upper` included.
struct DateRange {
    Date lower;
    Date upper;

    constexpr bool contains(Date date) const { return lower <= date && date <= upper; }
    bool operator==(const DateRange&) const = default;
};

}  // namespace ostrel
