#pragma once

// Where a prompt comes from: saved, built in, or written for one use.

#include "ostrelkit/base/Uuid.h"

#include <optional>

namespace ostrel {

// Where a prompt comes from: one of the user's saved prompts (with its id), the built-in
// library, or the composer for this one use.
struct PromptOrigin {
    enum class Case { mine, ostrel, oneOff };

    Case origin = Case::ostrel;
    std::optional<Uuid> savedId;  // only for `mine`

    static PromptOrigin mine(Uuid id) { return {Case::mine, id}; }
    static PromptOrigin ostrel() { return {Case::ostrel, std::nullopt}; }
    static PromptOrigin oneOff() { return {Case::oneOff, std::nullopt}; }

    bool operator==(const PromptOrigin&) const = default;
};

}  // namespace ostrel
