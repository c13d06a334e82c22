#pragma once

// One hidden part of one message, or the whole message.

#include "ostrelkit/base/IntRange.h"

#include <compare>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

// One hidden part of one message: a range of its body (UTF-16 code units of the text as
// read from the database), or, without a range, the whole message. Nothing is checked on
// construction: the range may be empty or lie outside the body; the splice decides.
struct Redaction {
    std::string guid;
    std::optional<IntRange> range;

    bool isWholeMessage() const { return !range.has_value(); }

    bool operator==(const Redaction&) const = default;
    // An order only so that redactions can live in ordered sets; it means nothing more.
    auto operator<=>(const Redaction&) const = default;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::Redaction> {
    size_t operator()(const ostrel::Redaction& redaction) const noexcept
    {
        auto combine = [](size_t seed, size_t value) {
            return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
        };
        size_t seed = std::hash<std::string>()(redaction.guid);
        if (!redaction.range)
            return combine(seed, 0);
        seed = combine(seed, 1);
        seed = combine(seed, std::hash<int64_t>()(redaction.range->lower));
        return combine(seed, std::hash<int64_t>()(redaction.range->upper));
    }
};
