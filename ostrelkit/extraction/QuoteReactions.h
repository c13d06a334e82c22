#pragma once

// Reactions sent as ordinary messages that quote the message they react to.

#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/redaction/RedactionSet.h"

#include <cstdint>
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

    // What the carry reads of a record list, which depends on the records alone (their
    // guids and texts): each message that quotes earlier ones, where its quote stands and
    // which messages it repeats. Made once per record list, it serves every redaction set.
    struct Link {
        size_t record = 0;            // the quoting message
        int64_t start = 0;            // UTF-16 position of the quoted text in it
        int64_t length = 0;           // code units of the quoted stretch that repeat the quoted message
        std::vector<size_t> quoted;   // the quoted messages, earlier in the list, in list order
        bool operator==(const Link&) const = default;
    };
    using Links = std::vector<Link>;
    static Links links(std::span<const MessageRecord> records);

    // The same carry through links made from exactly these records.
    static RedactionSet carryRedactions(const RedactionSet& set, std::span<const MessageRecord> records,
                                        const Links& links);

    // How far back a truncated quote is looked for, and how long its prefix must be.
    static constexpr size_t lookBack = 500;
    static constexpr size_t minimumPrefixCharacters = 8;
};

}  // namespace ostrel
