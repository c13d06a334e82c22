/*
 * Decides whether a keyword stands close enough to a candidate range, and collects the ranges that
 * are reported. keywordNear searches anew on each call, while KeywordNear keeps its matches for
 * further candidates. In both, a keyword found in the optional context counts whatever the
 * distance.
 */
#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {

// Touching ranges have a gap of 0 and pass even when within is 0; 2 to 7 before 10 to 14 has a gap
// of 3.
bool isNear(IntRange range, std::span<const IntRange> ranges, int64_t within)
{
    for (const IntRange r : ranges) {
        const bool overlaps = std::max(r.lower, range.lower) < std::min(r.upper, range.upper);
        if (overlaps)
            return true;
        if (r.upper <= range.lower) {
            const int64_t gap = range.lower - r.upper;
            if (gap >= 0 && gap <= within)
                return true;
        }
        if (r.lower >= range.upper) {
            const int64_t gap = r.lower - range.upper;
            if (gap >= 0 && gap <= within)
                return true;
        }
    }
    return false;
}

bool DetectorScan::keywordNear(IntRange range, const DetectorRegex& keyword, int64_t within) const
{
    std::vector<IntRange> found;
    for (const RegexMatch& match : keyword.matches(ns))
        found.push_back(match.range());
    if (isNear(range, found, within))
        return true;
    return context && keyword.matchesAnywhere(*context);
}

bool DetectorScan::KeywordNear::operator()(IntRange range, int64_t within)
{
    // A ranges_ that is set but empty means searched and nothing found, so ns must not change
    // between calls.
    if (!ranges_) {
        ranges_.emplace();
        for (const RegexMatch& match : keyword_.matches(scan_.ns))
            ranges_->push_back(match.range());
    }
    if (isNear(range, *ranges_, within))
        return true;
    if (!scan_.context)
        return false;
    if (!inContext_)
        inContext_ = keyword_.matchesAnywhere(*scan_.context);
    return *inContext_;
}

void DetectorScan::report(IntRange range, SecretCategory category)
{
    // An empty range or one outside ns is dropped silently; ending exactly at its end is accepted.
    if (range.lower < 0 || range.length() < 1 || range.upper > static_cast<int64_t>(ns.size()))
        return;
    hits.push_back({range, category});
}

}  // namespace ostrel
