#pragma once

#include "ostrelkit/MessageRecord.h"
#include "ostrelkit/RedactionSet.h"

#include <span>
#include <vector>

namespace ostrel {

// Reactions that arrive as ordinary messages quoting the message they react to (Loved
// “…”). A quote repeats the quoted text, so what is hidden in the quoted message must be
// hidden in the quote too.
class QuoteReactions {
public:
    QuoteReactions() = delete;

    // The set with the redactions of each quoted message carried onto the quoted stretch
    // of the quoting message; `records` in conversation order. An empty set comes back
    // as it is. Carried redactions are not carried on again.
    static RedactionSet carryRedactions(const RedactionSet& set, std::span<const MessageRecord> records);

    // How far back a truncated quote is looked for, and how long its prefix must be.
    static constexpr size_t lookBack = 500;
    static constexpr size_t minimumPrefixCharacters = 8;
};

}  // namespace ostrel
