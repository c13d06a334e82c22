#pragma once

// A half-open span of time.

#include "ostrelkit/base/Date.h"

namespace ostrel {

// A half-open span of time: `start` included, `end` excluded.
struct DateInterval {
    Date start;
    Date end;

    constexpr bool contains(Date date) const { return start <= date && date < end; }
    bool operator==(const DateInterval&) const = default;
};

}  // namespace ostrel
