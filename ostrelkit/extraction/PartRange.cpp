#include "ostrelkit/extraction/PartRange.h"

#include <algorithm>

namespace ostrel {

std::vector<PartRange> PartRange::cut(std::vector<int64_t> messageIDs, size_t parts)
{
    std::vector<int64_t>& ids = messageIDs;
    // One chat's ids come in order from the join's key; several chats' come a run each.
    if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    std::vector<PartRange> ranges(1);
    size_t start = 0;
    for (size_t part = 1; part < parts; ++part) {
        size_t at = ids.size() * part / parts;
        // Not inside a run of one id (a message in several chats), nor before the part's start.
        while (at < ids.size() && at > start && ids[at] == ids[at - 1])
            ++at;
        if (at <= start || at >= ids.size())
            continue;
        ranges.back().last = ids[at] - 1;
        ranges.back().rows = at - start;
        ranges.push_back({.first = ids[at]});
        start = at;
    }
    ranges.back().rows = ids.size() - start;
    return ranges;
}

}  // namespace ostrel
