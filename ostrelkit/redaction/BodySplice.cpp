/*
 * Works out which stretches of a message body are replaced, and writes the body with them
 * replaced. coversWholeMessage answers first whether the message is to be hidden entirely;
 * otherwise substitutions builds the list, apply splices it in, and offsetMap describes the same
 * list as shifts in position. Ranges refer to the body before replacement, so one list must go to
 * both apply and offsetMap with the same source. No state is kept between calls.
 */
#include "ostrelkit/redaction/BodySplice.h"

#include "ostrelkit/transcript/NameMatcher.h"
#include "ostrelkit/transcript/Transcript.h"

#include <algorithm>
#include <numeric>

namespace ostrel {
namespace {

bool overlapsAny(const BodySplice::Substitution& sub, const std::vector<BodySplice::Substitution>& redactions)
{
    return std::any_of(redactions.begin(), redactions.end(),
                       [&](const BodySplice::Substitution& redaction) { return sub.range.overlaps(redaction.range); });
}

}  // namespace

std::vector<BodySplice::Substitution> BodySplice::substitutions(U16View source, const std::optional<std::string>& guid,
                                                                const RedactionSet& redactions,
                                                                const NameMatcher* names, bool stripPlaceholders)
{
    const auto length = static_cast<int64_t>(source.size());
    std::vector<Substitution> tokens;
    if (guid && !redactions.isEmpty()) {
        std::vector<IntRange> ranges;
        for (const Redaction& redaction : redactions.redactions(*guid)) {
            // A whole-message redaction, or a range that does not fit, is the business of
            // coversWholeMessage: the caller hides the whole message instead.
            if (redaction.range && redaction.range->lower >= 0 && redaction.range->upper <= length &&
                redaction.range->lower < redaction.range->upper)
                ranges.push_back(*redaction.range);
        }
        tokens = mergedRedactions(std::move(ranges));
    }
    if (names == nullptr && !stripPlaceholders)
        return tokens;  // already sorted and free of overlaps

    // The order of appending sets the priority at equal starts: redactions, then strips, then
    // aliases, which the stable sort in deduped preserves.
    std::vector<Substitution> all = tokens;
    if (stripPlaceholders) {
        // The check against redactions cannot be left to deduped, where the earlier start wins. A
        // strip or alias at 3 to 8 would there push out a redaction at 5 to 10 and leave units 8
        // to 10 readable.
        for (auto& strip : Transcript::placeholderStripSubstitutions(source))
            if (!overlapsAny(strip, tokens))
                all.push_back(std::move(strip));
    }
    if (names != nullptr) {
        for (auto& alias : names->substitutions(source))
            if (!overlapsAny(alias, tokens))
                all.push_back(std::move(alias));
    }
    return deduped(all);
}

std::vector<BodySplice::Substitution> BodySplice::mergedRedactions(std::vector<IntRange> ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(), [](IntRange a, IntRange b) { return a.lower < b.lower; });
    std::vector<Substitution> result;
    for (const IntRange range : ranges) {
        // Ranges 2 to 5, 5 to 9 and 12 to 14 give tokens for 2 to 9 and 12 to 14. The maximum
        // matters for a nested range: 3 to 4 after 2 to 9 must not pull the end back to 4.
        if (!result.empty() && result.back().range.upper >= range.lower)
            result.back().range.upper = std::max(result.back().range.upper, range.upper);
        else
            result.push_back({range, U16String(redactedToken), true});
    }
    return result;
}

std::vector<BodySplice::Substitution> BodySplice::deduped(const std::vector<Substitution>& subs)
{
    // Sorts indexes, which leaves the caller's list untouched and copies only the substitutions
    // that are kept.
    std::vector<size_t> order(subs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return subs[a].range.lower < subs[b].range.lower; });
    std::vector<Substitution> kept;
    kept.reserve(subs.size());
    for (const size_t index : order) {
        const Substitution& sub = subs[index];
        const bool conflicts = std::any_of(kept.begin(), kept.end(),
                                           [&](const Substitution& k) { return k.range.overlaps(sub.range); });
        if (!conflicts)
            kept.push_back(sub);
    }
    return kept;
}

U16String BodySplice::apply(U16View source, const std::vector<Substitution>& subs)
{
    if (subs.empty())
        return U16String(source);
    std::vector<const Substitution*> sorted;
    sorted.reserve(subs.size());
    for (const auto& sub : subs)
        sorted.push_back(&sub);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Substitution* a, const Substitution* b) { return a->range.lower < b->range.lower; });
    const auto length = static_cast<int64_t>(source.size());
    U16String result;
    // The 8 extra units per substitution are only a guess at growth; the string still grows if the
    // tokens need more.
    result.reserve(source.size() + subs.size() * 8);
    int64_t cursor = 0;
    for (const Substitution* sub : sorted) {
        // The cursor is the end of the last replaced range, starting at 0, so this also drops
        // negative starts. A range that begins exactly at the cursor is accepted, and an empty
        // range inserts its token without removing anything.
        if (sub->range.lower < cursor || sub->range.upper > length || sub->range.lower > sub->range.upper)
            continue;
        result.append(source.substr(static_cast<size_t>(cursor), static_cast<size_t>(sub->range.lower - cursor)));
        result.append(sub->token);
        cursor = sub->range.upper;
    }
    result.append(source.substr(static_cast<size_t>(cursor)));
    return result;
}

bool BodySplice::coversWholeMessage(const MessageRecord& record, const RedactionSet& redactions)
{
    if (!record.guid || redactions.isEmpty())
        return false;
    // The length is taken in UTF-16 units to match the ranges: an emoji outside the basic plane is
    // four bytes in UTF-8 but counts as 2 here. The early return above avoids this conversion when
    // there is nothing to look up.
    return coversWholeMessage(record.guid, static_cast<int64_t>(toUtf16(record.text).size()), redactions);
}

bool BodySplice::coversWholeMessage(const std::optional<std::string>& guid, int64_t length,
                                    const RedactionSet& redactions)
{
    if (!guid)
        return false;
    for (const Redaction& redaction : redactions.redactions(*guid)) {
        if (!redaction.range)
            return true;
        const IntRange range = *redaction.range;
        // For a body of 10 units, 0 to 10 and 4 to 12 both hide the message, while 4 to 10 does
        // not. The out-of-bounds cases are the ones substitutions leaves out, so without this test
        // their text would be written in full.
        if ((range.lower == 0 && range.upper == length) || range.lower < 0 || range.upper > length)
            return true;
    }
    return false;
}

OffsetMap BodySplice::offsetMap(U16View source, const std::vector<Substitution>& subs)
{
    std::vector<OffsetMap::Replacement> replacements;
    replacements.reserve(subs.size());
    // Only the token's length matters to the map: "[redacted]" counts 10 units whatever the length
    // of its range, and a deletion counts 0.
    for (const auto& sub : subs)
        replacements.push_back({sub.range, static_cast<int64_t>(sub.token.size())});
    return OffsetMap(static_cast<int64_t>(source.size()), std::move(replacements), source);
}

}  // namespace ostrel
