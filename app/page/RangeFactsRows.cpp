/*
 * Turns optional statistics into an ordered list of label and value texts, ready to show;
 * RangeFacts compares these labels to decide whether its row widgets can stay.
 */
#include "app/page/RangeFactsRows.h"

#include "ostrelkit/fit/ScopeText.h"

#include <algorithm>

namespace ostrel::RangeFactsRules {

std::vector<Fact> facts(const std::optional<ConversationStats>& stats, Date now)
{
    if (!stats)
        return {};
    std::vector<Fact> rows;
    if (stats->rangeStart && stats->rangeEnd) {
        // The model gives the start first; a swapped pair is still written in order.
        const Date start = std::min(*stats->rangeStart, *stats->rangeEnd);
        const Date end = std::max(*stats->rangeStart, *stats->rangeEnd);
        rows.push_back({"Dates", ScopeText::dates(DateRange{start, end}, now)});
    }
    // Nothing is conditional from here on: with statistics there are four rows, or five with
    // dates.
    rows.push_back({"Messages", ScopeText::groupedNumber(stats->messages)});
    rows.push_back({"Reactions", ScopeText::groupedNumber(stats->reactions)});
    rows.push_back({"Attachments", ScopeText::groupedNumber(stats->attachments)});
    rows.push_back({"Speakers", stats->speakers});
    return rows;
}

}  // namespace ostrel::RangeFactsRules
