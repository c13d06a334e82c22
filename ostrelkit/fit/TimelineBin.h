#pragma once

// One period of a conversation timeline.

#include "ostrelkit/base/Date.h"

#include <cstdint>

namespace ostrel {

// One period of a conversation timeline: the records whose period it is and their
// estimated transcript bytes.
struct TimelineBin {
    Date start;  // first instant of the period
    Date end;    // first instant of the next period
    int64_t messages = 0;
    int64_t bytes = 0;

    bool operator==(const TimelineBin&) const = default;
};

}  // namespace ostrel
