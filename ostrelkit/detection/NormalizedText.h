#pragma once

// A text made plainer for the detector, with the way back to the text as written.

#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/base/Text.h"

#include <optional>
#include <vector>

namespace ostrel {

// A text made plainer for the detector rules, with the way back to the text as written.
// `map` is either empty (the text is the source unchanged, every position maps to itself)
// or holds one source span per UTF-16 unit of `text`. Spans never go backwards; several
// units may share one span (a ligature folded to two letters, the two halves of a
// surrogate pair) and one span may cover several source units (dropped invisible
// characters merged into a neighbour, a spelled number word that became one digit).
struct NormalizedText {
    U16String text;
    std::vector<IntRange> map;

    // The source span of a range of `text`; nothing for a negative location, a length
    // below 1, or a range that reaches past the end of `text`.
    std::optional<IntRange> sourceRange(IntRange range) const;

    bool operator==(const NormalizedText&) const = default;
};

}  // namespace ostrel
