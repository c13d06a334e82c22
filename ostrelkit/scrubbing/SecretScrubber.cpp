/*
 * Finds removable items in message bodies and reports them as positions in the text as written.
 * scrub() passes each body to the UTF-8 overload of ranges(), which converts it and hands on to
 * the UTF-16 one, where the work is done. That one normalizes, profiles, runs the chosen finders,
 * maps their pooled hits back and then drops contained ranges.
 */
#include "ostrelkit/scrubbing/SecretScrubber.h"

#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/detection/TextNormalizer.h"
#include "ostrelkit/detection/TextProfile.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <set>

namespace ostrel {

RedactionSet SecretScrubber::scrub(std::span<const MessageRecord> records, ScrubberCategorySet categories)
{
    RedactionSet removals;
    if (categories.isEmpty())
        return removals;
    for (const MessageRecord& record : records) {
        if (!record.guid)
            continue;
        for (const IntRange& range : ranges(std::string_view(record.text), categories))
            removals.add(Redaction{*record.guid, range});
    }
    return removals;
}

std::vector<IntRange> SecretScrubber::ranges(std::string_view utf8, ScrubberCategorySet categories, bool gated)
{
    if (utf8.empty() || categories.isEmpty())
        return {};
    return ranges(U16View(toUtf16(utf8)), categories, gated);
}

std::vector<IntRange> SecretScrubber::ranges(U16View text, ScrubberCategorySet categories, bool gated)
{
    if (text.empty() || categories.isEmpty())
        return {};
    const NormalizedText normalized = TextNormalizer::normalize(U16String(text));
    const U16View scanned = normalized.text;
    // Profiled after normalizing, so the digit counts tested below describe the same text the
    // finders read.
    const TextProfile profile(scanned, gated);

    std::vector<IntRange> hits;
    const auto collect = [&](std::vector<IntRange> found) { hits.insert(hits.end(), found.begin(), found.end()); };
    if (categories.contains(ScrubberCategory::phone) && profile.digits >= 4)
        collect(phones(scanned, phoneRegion()));
    if (categories.contains(ScrubberCategory::postalAddress) && profile.digits >= 1 && (!gated || mayHoldAddress(scanned)))
        collect(addresses(scanned));
    // No digit threshold here, unlike the other three: an address can do without digits.
    if (categories.contains(ScrubberCategory::email))
        collect(emails(scanned, profile));
    if (categories.contains(ScrubberCategory::otp) && profile.digits >= 2)
        collect(otps(scanned, profile));

    // Mapping back comes before comparing, as separate hits may share one source range; the set
    // then keeps it once. A hit without a source range is dropped.
    std::set<IntRange> unique;
    for (const IntRange& hit : hits)
        if (const auto source = normalized.sourceRange(hit))
            unique.insert(*source);

    // A range that another one holds adds nothing; partly overlapping ranges both stay and
    // become one token when the body is spliced.
    std::vector<IntRange> kept;
    for (const IntRange& range : unique) {
        // Of 0–10, 2–6 and 8–14, the second lies inside the first and goes, while the other two
        // stay. Without `other != range` each range would lie inside itself and nothing would be
        // kept.
        const bool inside = std::any_of(unique.begin(), unique.end(), [&](const IntRange& other) {
            return other != range && other.lower <= range.lower && other.upper >= range.upper;
        });
        if (!inside)
            kept.push_back(range);
    }
    return kept;  // a std::set walks in order of lower bound
}

const std::string& SecretScrubber::phoneRegion()
{
    // Set on the first call and kept for the life of the process, so a later locale change does
    // not alter how numbers are read.
    static const std::string region = ContactsMap::currentRegion();
    return region;
}

int64_t SecretScrubber::digitCount(U16View text)
{
    return std::count_if(text.begin(), text.end(), [](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
}

bool SecretScrubber::hasLetter(U16View text)
{
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 scalar;
        // Joins surrogate pairs and advances `i` past both units, so letters beyond the 16-bit
        // range are recognised too.
        U16_NEXT(text.data(), i, length, scalar);
        if (isLetter(static_cast<char32_t>(scalar)))
            return true;
    }
    return false;
}

}  // namespace ostrel
