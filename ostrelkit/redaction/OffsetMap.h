#pragma once

// The map from a body's source offsets to where they stand in the written transcript.

#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/base/Text.h"

#include <cstdint>
#include <vector>

namespace ostrel {

// Where each position of a body as written (UTF-16 code units) ends up in the body as the
// text transcript lays it out: replaced ranges collapse onto their tokens, and every line
// feed copied from the source is followed by the eight-space continuation indent.
class OffsetMap {
public:
    // A piece of the body: copied text, or a range that one token replaced.
    struct Seg {
        int64_t srcStart = 0;
        int64_t srcEnd = 0;
        int64_t outStart = 0;
        bool isRedacted = false;  // a replaced range (a redaction, a name or a strip)
        bool operator==(const Seg&) const = default;
    };

    struct Replacement {
        IntRange range;
        int64_t tokenLength = 0;
    };

    // The replacements must not overlap and must lie within the body; one that does not is
    // left out of the pieces (it is still listed in redactedSourceRanges).
    OffsetMap(int64_t sourceLength, std::vector<Replacement> replacements, U16View source);

    // The pieces in source order, ending with the sentinel (sourceLength, sourceLength,
    // output length, copied).
    const std::vector<Seg>& segs() const { return segs_; }
    const std::vector<IntRange>& redactedSourceRanges() const { return redactedSourceRanges_; }
    int64_t sourceLength() const { return sourceLength_; }
    int64_t outputLength() const { return segs_.back().outStart; }
    // No replacement and no line feed: every position maps to itself.
    bool isPlainCopy() const;

    // A source position to its output position; positions inside a replaced range map to
    // the start of its token. Positions outside the body are clamped to it.
    int64_t sourceToOutput(int64_t position) const;

    // An output offset back to the source: inside a token, the start of the text it
    // replaced; inside a continuation indent, the position just after its line feed.
    int64_t outputToSource(int64_t offset) const;

    bool operator==(const OffsetMap&) const = default;

private:
    std::vector<Seg> segs_;
    std::vector<IntRange> redactedSourceRanges_;
    int64_t sourceLength_ = 0;
};

}  // namespace ostrel
