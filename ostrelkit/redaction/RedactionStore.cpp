#include "ostrelkit/redaction/RedactionStore.h"

#include "ostrelkit/base/Text.h"

namespace ostrel {
namespace {

// Moves this conversation's entries of the older format into `redactions`, leaving other
// conversations' anchors under their member names. True when anything was taken.
bool claimLegacy(RedactionStore::LegacyMap& legacy, const RedactionStore::Messages& messages,
                 RedactionSet& redactions)
{
    if (messages.isEmpty())
        return false;
    bool claimedAny = false;
    for (auto entry = legacy.begin(); entry != legacy.end();) {
        std::vector<RedactionStore::LegacyAnchor> kept;
        bool claimed = false;
        for (const auto& anchor : entry->second) {
            const MessageRecord* record = messages.record(anchor.guid);
            if (!record) {
                kept.push_back(anchor);
                continue;
            }
            claimed = true;
            if (!anchor.lower || !anchor.upper) {
                redactions.add(Redaction{anchor.guid, std::nullopt});
            } else if (*anchor.lower < *anchor.upper) {
                const auto length = static_cast<int64_t>(toUtf16(record->text).size());
                if (length < *anchor.upper)
                    redactions.add(Redaction{anchor.guid, std::nullopt});
                else
                    redactions.add(Redaction{anchor.guid, IntRange{*anchor.lower, *anchor.upper}});
            }
        }
        if (!claimed) {
            ++entry;
            continue;
        }
        claimedAny = true;
        if (kept.empty()) {
            entry = legacy.erase(entry);
        } else {
            entry->second = std::move(kept);
            ++entry;
        }
    }
    return claimedAny;
}

// One anchor for every redaction: with a fingerprint where the message is loaded and the
// range fits its text, as a whole-message anchor where it no longer fits, and as stored
// (no fingerprint) where the message is not loaded.
std::vector<RedactionAnchor> anchorsToStore(const RedactionSet& redactions, const RedactionStore::Messages& messages,
                                            const FingerprintKey& key)
{
    std::vector<RedactionAnchor> anchors;
    for (const Redaction& redaction : redactions.all()) {
        if (!redaction.range) {
            anchors.push_back({redaction.guid, std::nullopt, std::nullopt});
            continue;
        }
        if (!messages.contains(redaction.guid)) {
            anchors.push_back({redaction.guid, redaction.range, std::nullopt});
            continue;
        }
        RedactionSet alone;
        alone.add(redaction);
        const auto made = alone.anchors(messages.records({redaction.guid}), key);
        anchors.push_back(made.empty() ? RedactionAnchor{redaction.guid, std::nullopt, std::nullopt} : made.front());
    }
    return anchors;
}

// The ranged anchors that carry a fingerprint: the ones a key is needed to find again.
std::vector<RedactionAnchor> fingerprinted(const std::vector<RedactionAnchor>& anchors)
{
    std::vector<RedactionAnchor> result;
    for (const RedactionAnchor& anchor : anchors)
        if (anchor.range && anchor.fingerprint)
            result.push_back(anchor);
    return result;
}

// The stored anchors, by guid, of these messages that `key` cannot find again while the set
// hides their message whole, which is what loading them under that key gives.
RedactionStore::AnchorMap uncheckedAnchors(const RedactionSet& redactions, const RedactionStore::Messages& messages,
                                           const RedactionStore::AnchorMap& map, const FingerprintKey& key)
{
    RedactionStore::AnchorMap unchecked;
    for (const auto& [guid, list] : map) {
        if (!messages.contains(guid) || redactions.redactions(guid) != std::vector{Redaction{guid, std::nullopt}})
            continue;
        const auto checked = fingerprinted(list);
        if (!checked.empty() && !RedactionSet::resolve(checked, messages.records({guid}), key).wholeMessage.empty())
            unchecked.emplace(guid, list);
    }
    return unchecked;
}

}  // namespace

RedactionStore::RedactionStore(Settings& settings, RedactionSecret secret, std::string key, std::string legacyKey)
    : settings_(settings), secret_(std::move(secret)), key_(std::move(key)), legacyKey_(std::move(legacyKey))
{
}

void RedactionStore::writeSet(const RedactionSet& redactions, const Messages& messages, AnchorMap& map)
{
    const FingerprintKey key = secret_.key();
    // A key of this process alone made none of the fingerprints stored before it: what it
    // cannot find again may be unchanged, and a later process with the kept key finds it.
    AnchorMap unchecked = secret_.kept() ? AnchorMap() : uncheckedAnchors(redactions, messages, map, key);
    std::set<std::string> guids;
    for (const auto& [guid, unused] : redactions.byGuid())
        guids.insert(guid);
    std::erase_if(map, [&](const auto& member) {
        return messages.contains(member.first) || guids.contains(member.first);
    });
    for (RedactionAnchor& anchor : anchorsToStore(redactions, messages, key))
        if (!unchecked.contains(anchor.guid))
            map[anchor.guid].push_back(std::move(anchor));
    map.merge(unchecked);
}

RedactionStore::Loaded RedactionStore::load(const Messages& messages)
{
    auto anchors = readAnchors();
    auto legacy = readLegacy();
    Loaded loaded;
    const bool claimed = claimLegacy(legacy.members, messages, loaded.redactions);

    std::vector<RedactionAnchor> stored;
    std::set<std::string> guids;
    for (const auto& [guid, list] : anchors.members)
        if (messages.contains(guid)) {
            guids.insert(guid);
            stored.insert(stored.end(), list.begin(), list.end());
        }
    if (guids.empty() && !claimed)
        return loaded;

    const std::vector<MessageRecord> records = messages.records(guids);
    const FingerprintKey key = secret_.key();
    const auto resolution = RedactionSet::resolve(stored, records, key);
    for (const Redaction& redaction : resolution.redactions.all())
        loaded.redactions.add(redaction);
    loaded.moved = static_cast<int64_t>(resolution.moved.size());
    // Under a key of this process alone, a fingerprint that does not match was made under
    // another key: whether its message changed cannot be told.
    if (!secret_.kept()) {
        const auto judged = RedactionSet::resolve(fingerprinted(stored), records, key);
        loaded.unchecked = static_cast<int64_t>(judged.wholeMessage.size());
    }
    loaded.wholeMessage = static_cast<int64_t>(resolution.wholeMessage.size()) - loaded.unchecked;

    if (claimed || loaded.moved > 0 || loaded.wholeMessage > 0) {
        writeSet(loaded.redactions, messages, anchors.members);
        writeAnchors(anchors);
        writeLegacy(legacy);
    }
    return loaded;
}

void RedactionStore::save(const RedactionSet& redactions, const Messages& messages)
{
    auto anchors = readAnchors();
    auto legacy = readLegacy();
    RedactionSet scratch;  // the given set already holds what these became
    if (claimLegacy(legacy.members, messages, scratch))
        writeLegacy(legacy);
    writeSet(redactions, messages, anchors.members);
    writeAnchors(anchors);
}

bool RedactionStore::hasSaved() const
{
    return settings_.contains(key_) || settings_.contains(legacyKey_);
}

bool RedactionStore::loadNeedsKey(const Messages& messages) const
{
    if (messages.isEmpty() || !hasSaved())
        return false;
    for (const auto& [guid, unused] : readAnchors().members)
        if (messages.contains(guid))
            return true;
    for (const auto& [name, anchors] : readLegacy().members)
        for (const LegacyAnchor& anchor : anchors)
            if (messages.contains(anchor.guid))
                return true;
    return false;
}

RedactionStore::Snapshot RedactionStore::snapshot() const
{
    Snapshot snapshot;
    for (const auto& [name, anchors] : readLegacy().members)
        for (const LegacyAnchor& anchor : anchors) {
            if (!anchor.lower || !anchor.upper)
                snapshot.legacy[anchor.guid].push_back(Redaction{anchor.guid, std::nullopt});
            else if (*anchor.lower < *anchor.upper)
                snapshot.legacy[anchor.guid].push_back(Redaction{anchor.guid, IntRange{*anchor.lower, *anchor.upper}});
        }
    snapshot.anchors = readAnchors().members;
    snapshot.secret = secret_;
    return snapshot;
}

RedactionSet RedactionStore::Snapshot::redactions(const std::vector<MessageRecord>& records) const
{
    RedactionSet result;
    if (anchors.empty() && legacy.empty())
        return result;
    std::vector<RedactionAnchor> collected;
    std::vector<MessageRecord> remembered;
    for (const MessageRecord& record : records) {
        if (!record.guid)
            continue;
        if (const auto found = anchors.find(*record.guid); found != anchors.end()) {
            collected.insert(collected.end(), found->second.begin(), found->second.end());
            remembered.push_back(record);
        }
        if (const auto found = legacy.find(*record.guid); found != legacy.end())
            for (const Redaction& redaction : found->second)
                result.add(redaction);
    }
    if (!collected.empty())
        for (const Redaction& redaction : RedactionSet::resolve(collected, remembered, secret.key()).redactions.all())
            result.add(redaction);
    return result;
}

}  // namespace ostrel
