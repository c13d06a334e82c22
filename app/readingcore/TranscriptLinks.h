#pragma once

// The transcript's two internal links: put a redaction back, and redact a flagged item in
// place. They are commands read back by their scheme, never addresses to open.

#include "app/readingcore/Runs.h"

#include "ostrelkit/redaction/Redaction.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel {

namespace RedactionLink {

inline constexpr std::string_view scheme = "x-ostrel-unredact";

// "x-ostrel-unredact://r?g=GUID[&lo=L&hi=H]", the guid percent-encoded.
std::optional<std::string> url(const Transcript::RedactedMark& mark);
// The redaction behind a link; nothing for a foreign or malformed one. A range whose upper
// bound lies below its lower bound is refused: no link of ours carries one.
std::optional<Redaction> redaction(std::string_view link);

}  // namespace RedactionLink

namespace RedactInPlaceLink {

inline constexpr std::string_view scheme = "x-ostrel-redact";

// "x-ostrel-redact://r?lo=L&len=N", transcript positions.
std::optional<std::string> url(UnitRange range);
// The range a link carries, unchecked: the caller decides whether it lies in the text.
std::optional<UnitRange> range(std::string_view link);

}  // namespace RedactInPlaceLink

// The parts of a link these readers look at.
namespace LinkParts {

struct QueryItem {
    std::string name;
    std::optional<std::string> value;  // percent-decoded; none for an item without "="
};

struct Parsed {
    std::string scheme;
    std::vector<QueryItem> query;
    bool hasQuery = false;
};

// The scheme and query items of a URL written as text; nothing when it is not one.
std::optional<Parsed> parse(std::string_view link);
// The first item of that name, when it has a value.
std::optional<std::string> first(const Parsed& parsed, std::string_view name);
// A decimal integer: an optional sign and one or more ASCII digits within 64 bits.
std::optional<int64_t> integer(std::string_view text);
// Percent-encodes everything but the unreserved characters.
std::string encode(std::string_view value);

}  // namespace LinkParts

}  // namespace ostrel

namespace ostrel {

// What a click on a link of the shown transcript asks for. Only positions that lie inside
// the payload, and redaction ranges that a body can hold, are acted on; any other link,
// ours or foreign, is consumed and does nothing (transcript links are never opened).
namespace LinkClick {

struct Redact {
    UnitRange output;
};
struct ArmUnredact {
    Redaction redaction;
};
using Action = std::variant<std::monostate, Redact, ArmUnredact>;

Action read(std::string_view link, int64_t payloadLength);

}  // namespace LinkClick

}  // namespace ostrel
