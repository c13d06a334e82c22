#pragma once

// The facts of the current scope: its messages, reactions, attachments, who speaks, and
// its first and last dates.

#include "ostrelkit/base/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct ConversationStats {
    int64_t messages = 0;
    int64_t reactions = 0;
    int64_t attachments = 0;
    std::string speakers;
    std::optional<Date> rangeStart;
    std::optional<Date> rangeEnd;

    bool operator==(const ConversationStats&) const = default;

    // "Me + " and the first word of the title (the part of it before an at sign, or after
    // a leading one) when that holds a letter; "Me + them" otherwise.
    static std::string speakersLabel(const std::string& title);
};

}  // namespace ostrel
