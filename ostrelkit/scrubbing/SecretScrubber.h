#pragma once

// Automatic removals: phone numbers, e-mail addresses (also spelled out in words), street
// addresses and one-time verification codes found in message bodies and turned into
// redactions, which the body splice then shows as "[redacted]" like any manual one.
// Every finder reads the normalized text and maps its hits back to the text as written;
// cheap tests on the text profile keep the phone matcher, the address recogniser and the
// long expressions away from texts that cannot hold their kind of item. No state apart
// from constants made once on first use; every function may run on many threads at once.

#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/scrubbing/ScrubberCategorySet.h"
#include "ostrelkit/base/Text.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct TextProfile;

class SecretScrubber {
public:
    SecretScrubber() = delete;

    // The removals of a list of records as ranged redactions; records without a guid give
    // none, and an empty category set reads no body at all.
    static RedactionSet scrub(std::span<const MessageRecord> records, ScrubberCategorySet categories);

    // The spans to remove from one text, in its UTF-16 units, sorted by start: identical
    // spans once, spans inside another span left out, partly overlapping spans both kept.
    // `gated` false skips the quick pre-tests (every caller in the system gates).
    static std::vector<IntRange> ranges(U16View text, ScrubberCategorySet categories, bool gated = true);
    static std::vector<IntRange> ranges(std::string_view utf8, ScrubberCategorySet categories, bool gated = true);

    // The cheap test that decides whether the address recogniser runs: a number next to a
    // word that may name a street ("12 Elm", "Hauptstraße 5"), and not merely a count
    // ("5 minutes").
    static bool mayHoldAddress(U16View text);
    // Two capital letters, a hyphen-minus and digits ("CA-94"), nothing else: a code, not
    // an address.
    static bool codeLikeAddress(U16View text);

    // The finders, over a normalized text, in match order, in its positions.
    static std::vector<IntRange> phones(U16View text, std::string_view region);
    static std::vector<IntRange> addresses(U16View text);
    static std::vector<IntRange> emails(U16View text, const TextProfile& profile);
    static std::vector<IntRange> otps(U16View text, const TextProfile& profile);

    // The region national phone numbers are read in, taken from the default locale once.
    static const std::string& phoneRegion();

    // The count of ASCII digits "0" to "9".
    static int64_t digitCount(U16View text);

    // A letter of any script, in the sense the filters use.
    static bool hasLetter(U16View text);
};

}  // namespace ostrel
