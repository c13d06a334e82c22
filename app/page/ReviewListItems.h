#pragma once

// The rows of the review list and the words around them: each flagged item and each
// redaction of the rendered transcript in transcript order, a flagged item's text masked,
// the summary of the counts, the note on rows not shown and the Redact All title.

#include "ostrelkit/base/Text.h"
#include "ostrelkit/detection/SecretCategory.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct ReviewListItem {
    enum class Kind { flagged, redaction };

    // A row is its kind and its place in the model's list of that kind: the two kinds are
    // numbered apart, however many items there are.
    struct Id {
        Kind kind = Kind::flagged;
        size_t index = 0;
        bool operator==(const Id&) const = default;
    };

    Id id;
    Transcript::OutputRange range;
    std::string title;
    std::string detail;
    std::string symbol;
    std::optional<Transcript::HighlightMark> detected;
    std::optional<Transcript::RedactedMark> redacted;

    bool operator==(const ReviewListItem&) const = default;
};

namespace ReviewListRules {

// Rows shown before the list says how many more there are.
inline constexpr size_t shownRows = 8;

inline constexpr std::string_view redactedTitle = "Redacted";
inline constexpr std::string_view redactedDetail = "Removed from the copy";
inline constexpr std::string_view redactedSymbol = "eye.slash";
inline constexpr std::string_view bullets = "\u2022\u2022\u2022\u2022";

// "Password", "Card number", …
std::string_view title(SecretCategory category);

// A flagged item's text as the list shows it, never whole: trimmed of white space and line
// breaks, twelve characters or more show eight bullets and their last four characters;
// anything shorter, nothing included, shows four bullets only.
std::string masked(U16View excerpt);

// The flagged rows then the redaction rows, stably sorted by where they start, so a flagged
// item and a redaction at the same place keep the flagged one first. Excerpts are cut from
// `text`; a mark reaching past its end has an empty excerpt. Only the first `limit` rows
// are made: a list that shows eight need not mask thousands.
std::vector<ReviewListItem> items(std::span<const Transcript::HighlightMark> detected,
                                  std::span<const Transcript::RedactedMark> redacted, U16View text,
                                  size_t limit = SIZE_MAX);

// What sets apart rows that a screen reader would read alike ("Card number ending 4444"
// twice): for each of `labels`, ", 1 of 2", ", 2 of 2" … among the labels equal to it, in
// their order, and nothing for a label that no other row shares.
std::vector<std::string> repeatSuffixes(std::span<const std::string> labels);

// "3 found · 2 redacted", "3 found", "2 redacted" or "Nothing flagged"; plain digits.
std::string summary(int64_t found, int64_t redacted);

// "5 more in the transcript" when there are more rows than are shown; nothing otherwise.
std::optional<std::string> moreNote(size_t rows);

// "Redact All 2" from two flagged items on; nothing for one or none.
std::optional<std::string> redactAllTitle(int64_t found);
// What the Redact All button is read as: "Redact All, 2 items" (a bare number says nothing of
// what it counts).
std::string redactAllSpoken(int64_t found);

}  // namespace ReviewListRules
}  // namespace ostrel
