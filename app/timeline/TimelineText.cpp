/*
 * Puts a bin's start date and a message count into words, leaving the order and names of the date
 * parts to the skeleton formatter.
 */
#include "app/timeline/TimelineText.h"

#include "ostrelkit/base/DateSkeleton.h"
#include "ostrelkit/fit/ScopeText.h"

namespace ostrel::TimelineText {

std::string formatted(Date date, const char* skeleton)
{
    return dateBySkeleton(date, skeleton);
}

std::string binTitle(const TimelineBin& bin, ConversationTimeline::Unit unit)
{
    switch (unit) {
    case ConversationTimeline::Unit::day:
        return formatted(bin.start, "EEEEMMMd");
    case ConversationTimeline::Unit::week:
        return "Week of " + formatted(bin.start, "yMMMd");
    case ConversationTimeline::Unit::month:
        return formatted(bin.start, "MMMMy");
    }
    // Reached for a unit with no case above; the title is then empty.
    return {};
}

std::string messages(int64_t count)
{
    return ScopeText::groupedNumber(count) + " messages";
}

}  // namespace ostrel::TimelineText
