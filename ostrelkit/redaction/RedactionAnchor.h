#pragma once

// The stored form of one redaction, with a keyed fingerprint of the hidden text.

#include "ostrelkit/redaction/Redaction.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace ostrel {

// The stored form of one redaction: the message guid, the range and a keyed fingerprint
// of the hidden text, never the text itself. A whole-message anchor has neither range
// nor fingerprint.
struct RedactionAnchor {
    std::string guid;
    std::optional<IntRange> range;
    std::optional<std::string> fingerprint;

    Redaction redaction() const { return Redaction{guid, range}; }

    // {"guid": …, "range": [lower, upper], "fingerprint": …}; absent fields are left out.
    nlohmann::json toJson() const;
    // "guid" is required; "range" and "fingerprint" may be missing or null. Nothing when
    // the object does not decode, including a range whose lower bound exceeds its upper.
    static std::optional<RedactionAnchor> fromJson(const nlohmann::json& value);

    bool operator==(const RedactionAnchor&) const = default;
};

}  // namespace ostrel
