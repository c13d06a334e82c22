#pragma once

// The transcript writers and their shared pieces: the text transcript with its render
// result, the JSON Lines transcript, the message bodies as outputs show them, and the
// small helpers both writers use.

#include "ostrelkit/redaction/BodySplice.h"
#include "ostrelkit/base/Date.h"
#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/transcript/LocalClock.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/Reaction.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/transcript/TranscriptGroupRenderInfo.h"
#include "ostrelkit/transcript/TranscriptNames.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"
#include "ostrelkit/transcript/TranscriptStats.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"
#include "ostrelkit/transcript/TranscriptTrimOptions.h"

#include <unicode/timezone.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::Transcript {

// ---- Shared helpers (TranscriptHelpers.cpp)

// Everyone who speaks or reacts, in order of first appearance, then the known-name keys
// that never appeared, in plain string order; "Me" always first. The i-th is "P" and i.
AliasMap anonymizationMap(std::span<const MessageRecord> records, const KnownNames& knownNames);

// A number with thousands separators: 1234567 is "1,234,567", -1234 is "-1,234".
std::string comma(int64_t value);

// The reaction suffix of a message line: empty without reactions, else two spaces and
// "[author: emoji]" items joined by one space, each author replaced by its alias.
std::string formatReactions(std::span<const Reaction> reactions, const AliasMap& aliases);

Stats stats(std::span<const MessageRecord> records);

// A transcript's text in UTF-8, as toUtf8 writes it, converted in pieces of about
// `pieceUnits` units (a surrogate pair never split) on `threads` (0: one per processor).
std::string utf8Text(U16View text, size_t pieceUnits, unsigned threads);
inline constexpr size_t utf8PieceUnits = size_t{1} << 20;

// ---- Placeholders (TranscriptPlaceholders.cpp)

// The attachment-placeholder tokens present in any of the bodies, in the legend's order.
std::vector<std::string> legendTokens(std::span<const std::string_view> bodies);
std::vector<std::string> legendTokens(std::span<const std::string> bodies);

// The deletions that strip attachment placeholders from a body: leading and trailing
// placeholders and white space go, and each run inside of placeholders, spaces and tabs
// becomes one space. A body of nothing but placeholders goes whole.
std::vector<BodySplice::Substitution> placeholderStripSubstitutions(U16View source);

// ---- The text transcript (TranscriptText.cpp)

struct TextArguments {
    std::span<const MessageRecord> records;  // in the order written (date order)
    std::string number;                      // the identifier a one-to-one header names
    TrimOptions trim;
    const RedactionSet* redactions = nullptr;              // none: nothing redacted
    std::span<const DetectedSecret> detected;             // ranges of the unredacted bodies
    bool anonymize = false;
    std::optional<GroupRenderInfo> group;                 // exactly for a group chat
    std::span<const SystemEvent> systemEvents;
    const KnownNames* knownNames = nullptr;
    const icu::TimeZone* timeZone = nullptr;              // none: the process default
    bool noteToSelf = false;
    // The messages can be written in parts, each beginning a calendar day, that are joined
    // in order; the text and the result are the same for any number of parts. A list out
    // of date order is written in one. `threads` write the parts (0: one per processor).
    size_t pieces = 1;
    unsigned threads = 1;
};

// Parts of about this many messages make a long transcript worth writing in parallel.
inline constexpr size_t messagesPerPiece = 4096;

// The text transcript and the output position of every body, redaction token and
// flagged item in it. Never fails.
RenderResult compactText(const TextArguments& arguments);

// ---- Bodies and JSON Lines (TranscriptBody.cpp, TranscriptJson.cpp)

// The body as an output shows it, "[redacted]" in place of each redacted range; nothing
// when the message is wholly redacted.
std::optional<std::string> redactedText(const MessageRecord& record, const RedactionSet& redactions);
// The same with known names replaced by their aliases when the map is not empty.
std::optional<std::string> renderedBody(const MessageRecord& record, const RedactionSet& redactions,
                                        const AliasMap& aliases);

// A JSON string literal, quotes included: the two-character escapes, other controls as
// lower-case \u00xx, everything else (also U+007F, U+2028, U+2029) as UTF-8.
std::string jsonString(std::string_view utf8);
std::string jsonString(U16View text);

// One JSON object a line per message that is not wholly redacted: "d", "s", "m", and
// "svc" and "reacts" when there is something to say.
std::string jsonLines(std::span<const MessageRecord> records, const RedactionSet& redactions, bool anonymize,
                      const KnownNames& knownNames, const icu::TimeZone& timeZone);

}  // namespace ostrel::Transcript
