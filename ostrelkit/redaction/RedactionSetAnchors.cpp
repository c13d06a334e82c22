/*
 * Turns redactions into anchors that can be stored without the hidden text, and turns such anchors
 * back into redactions against the current bodies. Both directions index the records by guid as
 * UTF-16 and compute the same keyed fingerprint, so a match requires the key that made the anchor.
 * Resolving tries the stored position first, then every other position, and finally hides the
 * whole message.
 */
#include "ostrelkit/base/Digest.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/redaction/RedactionSet.h"

#include <map>

namespace ostrel {
namespace {

// Guid → body as UTF-16, the unit of every stored range; a later record wins.
std::map<std::string, U16String, std::less<>> bodiesByGuid(const std::vector<MessageRecord>& records)
{
    std::map<std::string, U16String, std::less<>> bodies;
    for (const MessageRecord& record : records)
        if (record.guid)
            bodies[*record.guid] = toUtf16(record.text);
    return bodies;
}

bool fits(IntRange range, U16View body)
{
    // An empty range fits, even at the very end of the body; the order of the tests also rules out
    // a negative upper bound.
    return range.lower >= 0 && range.lower <= range.upper && range.upper <= static_cast<int64_t>(body.size());
}

}  // namespace

std::string RedactionSet::fingerprint(U16View text, IntRange range, const FingerprintKey& key)
{
    const auto units = text.substr(static_cast<size_t>(range.lower), static_cast<size_t>(range.length()));
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        // Low byte first, written out by shifts so that the fingerprint does not depend on the
        // machine's byte order: the unit 0x0416 becomes 16 04.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return Digest::hex(Digest::hmacSha256(key.bytes(), bytes));
}

std::vector<RedactionAnchor> RedactionSet::anchors(const std::vector<MessageRecord>& records,
                                                   const FingerprintKey& key) const
{
    const auto bodies = bodiesByGuid(records);
    std::vector<RedactionAnchor> result;
    for (const Redaction& redaction : all()) {
        if (!redaction.range) {
            result.push_back({redaction.guid, std::nullopt, std::nullopt});
            continue;
        }
        const auto body = bodies.find(redaction.guid);
        if (body == bodies.end() || !fits(*redaction.range, body->second))
            continue;
        result.push_back({redaction.guid, redaction.range, fingerprint(body->second, *redaction.range, key)});
    }
    return result;
}

RedactionSet::AnchorResolution RedactionSet::resolve(const std::vector<RedactionAnchor>& anchors,
                                                     const std::vector<MessageRecord>& records,
                                                     const FingerprintKey& key)
{
    const auto bodies = bodiesByGuid(records);
    AnchorResolution resolution;
    // Adding the whole-message redaction removes ranges already resolved for this guid and absorbs
    // later ones, so the order of the anchors does not change the resulting set.
    auto widen = [&](const RedactionAnchor& anchor) {
        resolution.redactions.add(Redaction{anchor.guid, std::nullopt});
        resolution.wholeMessage.push_back(anchor.guid);
    };

    for (const RedactionAnchor& anchor : anchors) {
        const auto body = bodies.find(anchor.guid);
        if (!anchor.range || body == bodies.end()) {
            resolution.redactions.add(anchor.redaction());
            continue;
        }
        // Without a fingerprint there is no telling whether the range still covers the same text,
        // so the whole message is hidden.
        if (!anchor.fingerprint) {
            widen(anchor);
            continue;
        }
        const IntRange stored = *anchor.range;
        const U16View text = body->second;
        // A match at the stored position ends the search, so further copies of the text elsewhere
        // are not looked for. The fit test must come first, since fingerprint takes the range
        // unchecked.
        if (fits(stored, text) && fingerprint(text, stored, key) == *anchor.fingerprint) {
            resolution.redactions.add(anchor.redaction());
            continue;
        }
        const int64_t length = stored.length();
        const auto bodyLength = static_cast<int64_t>(text.size());
        // An empty range has no text to search for and would give the same fingerprint at every
        // position; a range longer than the body has no candidate at all.
        if (length < 1 || bodyLength < length) {
            widen(anchor);
            continue;
        }
        // Every occurrence is hidden: the text may now appear more than once.
        bool found = false;
        // Tries each start, overlapping candidates included, at the cost of one HMAC apiece: a
        // body of 10 units and a length of 4 give the starts 0 to 6.
        for (int64_t start = 0; start + length <= bodyLength; ++start) {
            const IntRange candidate{start, start + length};
            if (fingerprint(text, candidate, key) == *anchor.fingerprint) {
                resolution.redactions.add(Redaction{anchor.guid, candidate});
                found = true;
            }
        }
        // Recorded once per anchor, however many positions matched.
        if (found)
            resolution.moved.push_back(anchor);
        else
            widen(anchor);
    }
    return resolution;
}

}  // namespace ostrel
