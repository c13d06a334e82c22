/*
 * Prepares each record's body and profile, then scans one message at a time. The rules work on
 * normalized text, so their hits are mapped back to the text as written before they become
 * findings. `bodies_`, `profiles_` and `records_` share one index, which the passes rely on.
 */
#include "ostrelkit/detection/DetectorInput.h"

#include "ostrelkit/detection/TextNormalizer.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {

DetectorInput::DetectorInput(std::span<const MessageRecord> records, bool gated, bool prechecks)
    : records_(records), gated_(gated), prechecks_(prechecks)
{
    bodies_.reserve(records.size());
    profiles_.reserve(records.size());
    for (const MessageRecord& record : records) {
        if (!record.guid) {
            // A record without a guid cannot be named in a finding; its empty entries keep the
            // later indices aligned.
            bodies_.emplace_back();
            profiles_.emplace_back();
            continue;
        }
        NormalizedText body = TextNormalizer::normalize(toUtf16(record.text));
        // The profile must be made before the next line moves the body away.
        profiles_.emplace_back(TextProfile(body.text, gated, prechecks));
        bodies_.emplace_back(std::move(body));
    }
}

bool DetectorInput::contextQualifies(size_t index, size_t lowest) const
{
    // Index 0 is tested first because `index - 1` would wrap around.
    if (index == 0 || index - 1 < lowest || !bodies_[index - 1])
        return false;
    // A negative difference (messages out of date order) also qualifies.
    return records_[index].date.unixSeconds - records_[index - 1].date.unixSeconds <= 900.0;
}

std::vector<DetectedSecret> DetectorInput::single(size_t index, size_t first, SecretCategorySet enabled) const
{
    std::vector<DetectedSecret> found;
    if (index >= records_.size())
        return found;
    const MessageRecord& record = records_[index];
    if (!record.guid || !bodies_[index])
        return found;
    const NormalizedText& body = *bodies_[index];

    std::optional<U16View> context;
    const TextProfile* contextProfile = nullptr;
    if (contextQualifies(index, first)) {
        context = U16View(bodies_[index - 1]->text);
        contextProfile = &*profiles_[index - 1];
    }
    DetectorScan scan(body.text, context, enabled, *profiles_[index], contextProfile);
    scan.run();
    for (const DetectorHit& hit : scan.hits)
        if (const auto source = body.sourceRange(hit.range))
            found.push_back({*record.guid, *source, hit.category});

    if (enabled.contains(SecretCategory::invisibleInk) && record.isInvisibleInk) {
        // This finding covers the whole message, so its length comes from the text as written and
        // not from the normalized body; an empty message gives none.
        const auto length = static_cast<int64_t>(toUtf16(record.text).size());
        if (length >= 1)
            found.push_back({*record.guid, {0, length}, SecretCategory::invisibleInk});
    }
    return found;
}

}  // namespace ostrel
