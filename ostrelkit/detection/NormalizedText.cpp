/*
 * Maps a range of the plainer text back onto the source.
 */
#include "ostrelkit/detection/NormalizedText.h"

namespace ostrel {

std::optional<IntRange> NormalizedText::sourceRange(IntRange range) const
{
    if (range.lower < 0 || range.length() < 1 || range.upper > static_cast<int64_t>(text.size()))
        return std::nullopt;
    if (map.empty())
        return range;
    // The upper bound is exclusive, so the last unit is at upper - 1.
    return IntRange{map[static_cast<size_t>(range.lower)].lower, map[static_cast<size_t>(range.upper - 1)].upper};
}

}  // namespace ostrel
