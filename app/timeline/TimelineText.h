#pragma once

// The timeline's words about dates and counts: bin titles, axis labels and message counts,
// in the process's default locale, zone and calendar.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/fit/ConversationTimeline.h"
#include "ostrelkit/fit/TimelineBin.h"

#include <cstdint>
#include <string>

namespace ostrel::TimelineText {

// A date by an ICU skeleton ("MMMd", "y", …) in the default locale and zone.
std::string formatted(Date date, const char* skeleton);
// "Tuesday, Mar 5", "Week of Mar 5, 2024" or "March 2024", by the timeline's unit.
std::string binTitle(const TimelineBin& bin, ConversationTimeline::Unit unit);
// "1,234 messages": grouped, and plural for every count.
std::string messages(int64_t count);

}  // namespace ostrel::TimelineText
