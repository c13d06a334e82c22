#pragma once

// The labelled facts of the current date range: its dates, how many messages, reactions
// and attachments it holds, and who speaks in it.

#include "app/model/ConversationStats.h"

#include "ostrelkit/base/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel::RangeFactsRules {

struct Fact {
    std::string label;
    std::string value;
    bool operator==(const Fact&) const = default;
};

// None without statistics. Otherwise "Dates" (only with both ends, written as the scope
// writes dates, judged against `now`), then "Messages", "Reactions" and "Attachments" in
// the locale's grouping, zero counts included, and "Speakers" as given.
std::vector<Fact> facts(const std::optional<ConversationStats>& stats, Date now);

}  // namespace ostrel::RangeFactsRules
