#pragma once

// A database row that did not become a record, and why.

#include "ostrelkit/base/Date.h"

#include <optional>
#include <string_view>

namespace ostrel {

// A database row that did not become a record, with its date when it has one.
struct SkippedMessage {
    enum class Reason { emptyBody, unknownType, unknownReaction, invalidDate, echo };

    std::optional<Date> date;  // always absent for invalidDate
    Reason reason;

    // The reason's name, which is also its stored form ("emptyBody").
    static std::string_view rawValue(Reason reason);
    // The reason of that exact name, or nothing.
    static std::optional<Reason> reasonFromRawValue(std::string_view rawValue);

    bool operator==(const SkippedMessage&) const = default;
};

}  // namespace ostrel
