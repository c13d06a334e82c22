/*
 * Gathers findings from several passes over the records and leaves their overlaps to a final
 * consolidation. Single records come first, then joined windows and question-and-answer pairs,
 * then key blocks. A text that is no message takes a shorter path: it is normalized, scanned once,
 * and its hits are mapped back to the text as written.
 */
#include "ostrelkit/detection/SecretDetector.h"

#include "ostrelkit/detection/DetectorInput.h"
#include "ostrelkit/detection/TextNormalizer.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {

std::vector<DetectedSecret> SecretDetector::detect(std::span<const MessageRecord> records, SecretCategorySet enabled,
                                                   bool gated, bool prechecks)
{
    if (enabled.isEmpty() || records.empty())
        return {};
    const DetectorInput input(records, gated, prechecks);
    const size_t count = records.size();
    std::vector<DetectedSecret> found;
    const auto append = [&](std::vector<DetectedSecret> more) {
        for (DetectedSecret& finding : more)
            found.push_back(std::move(finding));
    };

    for (size_t i = 0; i < count; ++i)
        append(input.single(i, 0, enabled));
    // Both passes inside start at a record that has another after it: with 3 records, i takes 0
    // and 1.
    if (count >= 2) {
        // Every start gets its own window; the duplicates of overlapping windows go in
        // consolidation.
        if (enabled.intersects(joinedCategories))
            for (size_t i = 0; i + 1 < count; ++i)
                append(input.joined(i, 0, count, enabled).hits);
        if (enabled.contains(SecretCategory::password) || enabled.contains(SecretCategory::standingCode))
            for (size_t i = 0; i + 1 < count; ++i)
                if (auto reply = input.answer(i, enabled))
                    found.push_back(std::move(*reply));
    }
    if (enabled.contains(SecretCategory::apiKey))
        for (size_t i = 0; i < count; ++i)
            append(input.keyBlock(i, count).hits);
    return consolidated(found);
}

std::vector<IntRange> SecretDetector::ranges(U16View text, SecretCategorySet enabled)
{
    std::vector<IntRange> found;
    if (enabled.isEmpty() || text.empty())
        return found;
    const NormalizedText normalized = TextNormalizer::normalize(U16String(text));
    const TextProfile profile(normalized.text, true);
    DetectorScan scan(normalized.text, std::nullopt, enabled, profile, nullptr);
    scan.run();
    // Hit ranges count units of the normalized text, so they must go through sourceRange; a hit it
    // cannot map is dropped.
    for (const DetectorHit& hit : scan.hits)
        if (const auto source = normalized.sourceRange(hit.range))
            found.push_back(*source);
    return found;
}

std::vector<IntRange> SecretDetector::ranges(std::string_view utf8, SecretCategorySet enabled)
{
    // The positions returned count UTF-16 units, not bytes of the UTF-8 argument.
    return ranges(U16View(toUtf16(utf8)), enabled);
}

}  // namespace ostrel
