#pragma once

// A flagged item: where in a message body it is and what was found.

#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/detection/SecretCategory.h"

#include <functional>
#include <string>

namespace ostrel {

// One flagged item: the span of a message body (UTF-16 code units of the text as read)
// and what was found there.
struct DetectedSecret {
    std::string guid;
    IntRange range;
    SecretCategory category = SecretCategory::password;

    bool operator==(const DetectedSecret&) const = default;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::DetectedSecret> {
    size_t operator()(const ostrel::DetectedSecret& secret) const noexcept
    {
        auto combine = [](size_t seed, size_t value) {
            return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
        };
        size_t seed = std::hash<std::string>()(secret.guid);
        seed = combine(seed, std::hash<int64_t>()(secret.range.lower));
        seed = combine(seed, std::hash<int64_t>()(secret.range.upper));
        return combine(seed, std::hash<ostrel::SecretCategory>()(secret.category));
    }
};
