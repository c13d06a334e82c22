#pragma once

// The replacements spliced into a message body as it is written.

#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/redaction/OffsetMap.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/base/Text.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class NameMatcher;

// The replacements spliced into a message body before it is written: redacted ranges
// become "[redacted]", known names their aliases, and stripped attachment placeholders
// nothing or one space. All positions are UTF-16 code units of the body as written.
struct BodySplice {
    struct Substitution {
        IntRange range;
        U16String token;           // may be empty: a deletion
        bool isRedaction = false;  // a redaction token, not an alias or a strip
        bool operator==(const Substitution&) const = default;
    };

    static constexpr std::u16string_view redactedToken = u"[redacted]";

    // The replacements of one body, non-overlapping and sorted by start. Where they
    // conflict, the one that starts first wins; at one start a redaction beats a
    // placeholder strip, which beats a name alias; aliases and strips that overlap a
    // redaction go.
    static std::vector<Substitution> substitutions(U16View source, const std::optional<std::string>& guid,
                                                   const RedactionSet& redactions, const NameMatcher* names,
                                                   bool stripPlaceholders);

    // One "[redacted]" per group of ranges that overlap or touch.
    static std::vector<Substitution> mergedRedactions(std::vector<IntRange> ranges);

    // Drops every substitution that overlaps one kept before it, walking by start and, at
    // equal starts, in the given order.
    static std::vector<Substitution> deduped(const std::vector<Substitution>& subs);

    // The body with the substitutions in place. They must not overlap and must lie inside
    // the body; one that does not is left out rather than corrupting the text.
    static U16String apply(U16View source, const std::vector<Substitution>& subs);

    // Whether the message shows as wholly redacted: a redaction without a range, one of
    // exactly the whole body, or one that no longer fits the body. Never for a message
    // without a guid.
    static bool coversWholeMessage(const MessageRecord& record, const RedactionSet& redactions);
    static bool coversWholeMessage(const std::optional<std::string>& guid, int64_t length,
                                   const RedactionSet& redactions);

    static OffsetMap offsetMap(U16View source, const std::vector<Substitution>& subs);
};

}  // namespace ostrel
