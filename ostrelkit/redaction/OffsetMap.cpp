/*
 * The constructor cuts the body into consecutive copied or replaced pieces, each holding its
 * source range and its output start, and closes them with a zero-length sentinel. Both lookups
 * binary-search that list, one by source start and the other by output start, so the pieces have
 * to stay ordered in both. The sentinel's output start is the total output length, and its
 * presence keeps the list non-empty, which the lookups and outputLength rely on.
 */
#include "ostrelkit/redaction/OffsetMap.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr int64_t continuationIndent = 8;

}  // namespace

OffsetMap::OffsetMap(int64_t sourceLength, std::vector<Replacement> replacements, U16View source)
    : sourceLength_(std::max<int64_t>(sourceLength, 0))
{
    // Filled before sorting and checking, so it keeps the caller's order and includes ranges that
    // get no piece.
    redactedSourceRanges_.reserve(replacements.size());
    for (const auto& replacement : replacements)
        redactedSourceRanges_.push_back(replacement.range);

    // Line feeds are looked for only below this bound; where the view is shorter than the declared
    // length, the rest counts as text without line feeds.
    const auto end = static_cast<int64_t>(source.size()) < sourceLength_ ? static_cast<int64_t>(source.size())
                                                                           : sourceLength_;
    if (replacements.empty() && source.substr(0, static_cast<size_t>(end)).find(u'\n') == U16View::npos) {
        if (sourceLength_ > 0)
            segs_.push_back({0, sourceLength_, 0, false});
        segs_.push_back({sourceLength_, sourceLength_, sourceLength_, false});
        return;
    }

    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement& a, const Replacement& b) { return a.range.lower < b.range.lower; });
    int64_t cursor = 0;
    int64_t output = 0;
    // Copies source[cursor, upTo) as pieces cut after each line feed.
    auto copyUpTo = [&](int64_t upTo) {
        while (cursor < upTo) {
            const size_t found = cursor < end ? source.find(u'\n', static_cast<size_t>(cursor)) : U16View::npos;
            if (found != U16View::npos && static_cast<int64_t>(found) < upTo) {
                // The piece includes its line feed, and the indent is added to the output only.
                // For "ab\ncd" the pieces start at source 0 and 3 and at output 0 and 11 (3 + 8),
                // and the sentinel stands at 13.
                const auto next = static_cast<int64_t>(found) + 1;
                segs_.push_back({cursor, next, output, false});
                output += next - cursor + continuationIndent;
                cursor = next;
            } else {
                segs_.push_back({cursor, upTo, output, false});
                output += upTo - cursor;
                cursor = upTo;
            }
        }
    };
    segs_.reserve(replacements.size() * 2 + 2);
    for (const auto& replacement : replacements) {
        const IntRange range = replacement.range;
        // After sorting, a range that starts before the cursor overlaps one already placed; a
        // negative start fails the same test, as the cursor begins at 0. Text of a skipped range
        // is copied unless another replacement covers it.
        if (range.lower < cursor || range.upper > sourceLength_ || range.lower > range.upper)
            continue;
        copyUpTo(range.lower);
        segs_.push_back({range.lower, range.upper, output, true});
        output += replacement.tokenLength;
        cursor = range.upper;
    }
    copyUpTo(sourceLength_);
    segs_.push_back({sourceLength_, sourceLength_, output, false});
}

bool OffsetMap::isPlainCopy() const
{
    // The length test matters for a body that is one line feed: it also has two pieces, but its
    // output length is 9 against a source length of 1.
    return redactedSourceRanges_.empty() && outputLength() == sourceLength_ &&
           segs_.size() == (sourceLength_ > 0 ? 2u : 1u);
}

int64_t OffsetMap::sourceToOutput(int64_t position) const
{
    position = std::clamp<int64_t>(position, 0, sourceLength_);
    // Finds the first piece starting after the position and steps back one. Where starts are equal
    // the last piece wins, so a position at an empty replaced range maps to just after its token.
    auto after = std::upper_bound(segs_.begin(), segs_.end(), position,
                                  [](int64_t p, const Seg& seg) { return p < seg.srcStart; });
    const Seg& seg = after == segs_.begin() ? segs_.front() : *std::prev(after);
    return seg.isRedacted ? seg.outStart : seg.outStart + (position - seg.srcStart);
}

int64_t OffsetMap::outputToSource(int64_t offset) const
{
    auto after = std::upper_bound(segs_.begin(), segs_.end(), offset,
                                  [](int64_t o, const Seg& seg) { return o < seg.outStart; });
    const auto index = after == segs_.begin() ? size_t{0} : static_cast<size_t>(after - segs_.begin()) - 1;
    const Seg& seg = segs_[index];
    if (seg.isRedacted)
        return seg.srcStart;
    const int64_t cap = index + 1 < segs_.size() ? segs_[index + 1].srcStart : sourceLength_;
    // An offset in an indent overshoots its piece and is held at the piece's end: in "ab\ncd",
    // output 5 gives source 3.
    const int64_t position = seg.srcStart + std::min(seg.srcEnd - seg.srcStart, std::max<int64_t>(offset - seg.outStart, 0));
    return std::min(position, cap);
}

}  // namespace ostrel
