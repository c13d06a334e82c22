#pragma once

// The reader of a message row's archived attributed body.

#include "ostrelkit/base/Text.h"

#include "typedstream/Archivable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <string>
#include <vector>

namespace ostrel {

// Reads the attributedBody column of a message row: a typedstream archive of an
// NSAttributedString. Every reader here is a pure function that never fails: a blob it
// cannot read gives nothing. Positions and lengths count UTF-16 code units.
class AttributedBody {
public:
    using Attributes = std::map<std::string, std::string>;

    // One attribute run of the text, in text order.
    struct Run {
        int64_t length = 0;
        Attributes attributes;

        bool operator==(const Run&) const = default;
    };

    // The decoded attributed string.
    struct Body {
        U16String text;
        std::vector<Run> runs;

        // One attribute map per object replacement character (U+FFFC), in text order.
        std::vector<Attributes> objects() const;
        // The body without the runs of the given message parts; nothing when no run has
        // a part attribute.
        std::optional<Body> removingParts(const std::set<int64_t>& parts) const;

        bool operator==(const Body&) const = default;
    };

    // The same string with its text as UTF-8, as the archive stores it: what a reader that
    // wants UTF-8 takes, without a round trip through UTF-16.
    struct Utf8Body {
        std::string text;
        std::vector<Run> runs;

        // The attribute maps of `objects`, moved out of the runs (which lose them).
        std::vector<Attributes> takeObjects();
    };

    struct Salvaged {
        U16String text;
        bool isComplete = false;

        bool operator==(const Salvaged&) const = default;
    };

    AttributedBody() = delete;

    static constexpr const char* fileTransferGuidKey = "__kIMFileTransferGUIDAttributeName";
    static constexpr const char* audioTranscriptionKey = "IMAudioTranscription";
    static constexpr const char* messagePartKey = "__kIMMessagePartAttributeName";

    // The only attribute keys that are recorded; all others are skipped.
    static const std::set<std::string, std::less<>>& readKeys();

    // The full reading through the typedstream decoder.
    static std::optional<Body> parse(std::span<const uint8_t> blob);
    // The reading of `parse`, with the text in UTF-8.
    static std::optional<Utf8Body> parseUtf8(std::span<const uint8_t> blob);
    // The text of `parse`.
    static std::optional<U16String> decode(std::span<const uint8_t> blob);
    // A byte-pattern scan for the archived string that decodes nothing else.
    static std::optional<U16String> plainText(std::span<const uint8_t> blob);
    // The same scan's text as UTF-8: exactly toUtf8 of plainText, without the detour
    // through UTF-16 (well-formed UTF-8 comes back from that detour unchanged).
    static std::optional<std::string> plainTextUtf8(std::span<const uint8_t> blob);
    // The same text where it lies in the blob, for a reader that may not keep it.
    static std::optional<std::string_view> plainTextUtf8View(std::span<const uint8_t> blob);
    // A last resort for blobs the decoder rejects: as much of the text as can be had.
    static std::optional<Salvaged> salvage(std::span<const uint8_t> blob);

    // The attribute runs recorded in the decoded values that follow the text.
    static std::vector<Run> attributeRuns(std::span<const typedstream::Archivable> values);

private:
    static const std::string* bodyString(const typedstream::Archivable& value);
};

}  // namespace ostrel
