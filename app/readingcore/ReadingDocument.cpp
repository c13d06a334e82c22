/*
 * Translates ranges between the page and the payload by binary search over the segment starts, so
 * both start lists must stay sorted. One lookup serves both directions with the lists swapped. A
 * selection lying wholly in generated text falls back to the payload gap around it, and
 * outputText() turns a mapped range into characters.
 */
#include "app/readingcore/ReadingDocument.h"

#include <algorithm>

namespace ostrel {

// With `from` {0, 10}, `to` {5, 20} and `lengths` {4, 6}, the range {2, 10} starts at 5 + 2 = 7
// and ends at 20 + 2 = 22, which gives {7, 15}.
std::optional<UnitRange> SegmentMap::map(UnitRange range, const std::vector<int64_t>& from,
                                         const std::vector<int64_t>& to) const
{
    if (from.empty() || range.location < 0 || range.length < 0)
        return std::nullopt;
    const int64_t location = range.location;
    // The last segment starting at or before a position, or -1.
    auto lastAtOrBefore = [&](int64_t position) -> int64_t {
        const auto it = std::upper_bound(from.begin(), from.end(), position);
        return static_cast<int64_t>(it - from.begin()) - 1;
    };
    const int64_t i = lastAtOrBefore(location);
    std::optional<int64_t> start;
    if (i >= 0 && location - from[static_cast<size_t>(i)] < lengths[static_cast<size_t>(i)])
        start = to[static_cast<size_t>(i)] + (location - from[static_cast<size_t>(i)]);
    else if (static_cast<size_t>(i + 1) < from.size())
        start = to[static_cast<size_t>(i + 1)];
    if (!start)
        return std::nullopt;
    if (range.length == 0)
        return UnitRange{*start, 0};
    const int64_t end = location + range.length;
    const int64_t k = lastAtOrBefore(end);
    if (k < 0)
        return std::nullopt;
    const auto kk = static_cast<size_t>(k);
    // In the same example {5, 2} lies between the segments: its start snaps forward to 20 and its
    // end back to 5 + 4 = 9, so the length is held at 0 instead of turning negative.
    const int64_t mappedEnd = to[kk] + std::min(end - from[kk], lengths[kk]);
    return UnitRange{*start, std::max<int64_t>(0, mappedEnd - *start)};
}

std::optional<UnitRange> SegmentMap::selectedOutput(UnitRange doc) const
{
    const std::optional<UnitRange> copied = outputRange(doc);
    if (doc.length <= 0 || (copied && copied->length > 0) || docStarts.empty())
        return copied;
    // Nothing copied is selected: the selection lies in the made-up text between segment i
    // and the next one (before the first when i is -1).
    const auto next = std::upper_bound(docStarts.begin(), docStarts.end(), doc.location);
    const auto i = static_cast<int64_t>(next - docStarts.begin()) - 1;
    if (next == docStarts.end() || doc.location + doc.length > *next)
        return copied;
    // If segment i ends at 13 in the payload and the next one starts at 20, the selection stands
    // for {13, 7}.
    const int64_t from = i < 0 ? 0 : outStarts[static_cast<size_t>(i)] + lengths[static_cast<size_t>(i)];
    const int64_t to = outStarts[static_cast<size_t>(i + 1)];
    if (to <= from)
        return copied;
    return UnitRange{from, to - from};
}

ReadingDocument::ReadingDocument(StyledText attributed, std::shared_ptr<const ColoredTranscript> source, SegmentMap map)
    : attributed_(std::move(attributed)), source_(std::move(source)), map_(std::move(map))
{
}

std::optional<U16String> ReadingDocument::outputText(UnitRange doc) const
{
    const std::optional<UnitRange> output = map_.outputRange(doc);
    const auto length = static_cast<int64_t>(payload().size());
    // Checked first because substr throws past the end and silently shortens a range that runs
    // over it. An empty mapped range still gives an empty string.
    if (!output || output->location < 0 || output->end() > length)
        return std::nullopt;
    return payload().substr(static_cast<size_t>(output->location), static_cast<size_t>(output->length));
}

}  // namespace ostrel
