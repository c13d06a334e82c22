/*
 * Converts skip reasons to their stored names and back by scanning one table, so both directions
 * share the same pairs.
 */
#include "ostrelkit/extraction/SkippedMessage.h"

#include <array>

namespace ostrel {
namespace {

using Reason = SkippedMessage::Reason;

// A new reason needs a row here and a larger array size; without its row, rawValue would store it
// as "emptyBody" and it would read back as that.
constexpr std::array<std::pair<Reason, std::string_view>, 5> reasonNames{{
    {Reason::emptyBody, "emptyBody"},
    {Reason::unknownType, "unknownType"},
    {Reason::unknownReaction, "unknownReaction"},
    {Reason::invalidDate, "invalidDate"},
    {Reason::echo, "echo"},
}};

}  // namespace

std::string_view SkippedMessage::rawValue(Reason reason)
{
    for (const auto& [value, name] : reasonNames)
        if (value == reason)
            return name;
    return "emptyBody";  // unreachable: every reason is listed
}

std::optional<SkippedMessage::Reason> SkippedMessage::reasonFromRawValue(std::string_view rawValue)
{
    for (const auto& [value, name] : reasonNames)
        if (name == rawValue)
            return value;
    return std::nullopt;
}

}  // namespace ostrel
