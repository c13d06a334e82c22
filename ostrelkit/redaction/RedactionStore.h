#pragma once

// The user's manual redactions kept in the settings across restarts.

#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/SharedRecords.h"
#include "ostrelkit/redaction/RedactionAnchor.h"
#include "ostrelkit/redaction/RedactionSecret.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/platform/Settings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel {

// The user's manual redactions across restarts, kept in the settings as anchors: each
// range carries a keyed fingerprint of the text it hides, never the text. Loading finds the
// anchors again in freshly read messages and moves redactions of the older format into the
// current one, a conversation at a time.
//
// A stored value that cannot be read in full is never written over: before the next write
// under its key the value is kept under another key ("<key>.unreadable", or with "-2",
// "-3"… when that is taken), and what could be read of it is used meanwhile. An anchor
// that does not decode hides its whole message rather than nothing.
class RedactionStore {
public:
    static constexpr std::string_view anchorsKey = "redaction.anchors.v2";
    static constexpr std::string_view legacyAnchorsKey = "redaction.manual.v1";

    // The records of one open conversation, indexed by guid (a later record wins).
    class Messages {
    public:
        explicit Messages(std::vector<MessageRecord> records);
        // Indexes the shared list without copying it; the index points into the list.
        explicit Messages(SharedRecords records);

        const std::vector<MessageRecord>& records() const { return *records_; }
        bool isEmpty() const { return index_.empty(); }
        bool contains(std::string_view guid) const { return index_.find(guid) != index_.end(); }
        const MessageRecord* record(std::string_view guid) const;
        // The indexed record of each guid that is in the index; other guids are skipped.
        std::vector<MessageRecord> records(const std::set<std::string>& guids) const;

    private:
        SharedRecords records_;
        // Keys view the guids of `records_`, which lives as long as the index.
        std::unordered_map<std::string_view, size_t> index_;
    };

    // One redaction of the older format: a missing bound means the whole message.
    struct LegacyAnchor {
        std::string guid;
        std::optional<int64_t> lower;
        std::optional<int64_t> upper;
        bool operator==(const LegacyAnchor&) const = default;
    };

    struct Loaded {
        RedactionSet redactions;
        int64_t moved = 0;         // anchors found at another position than the stored one
        int64_t wholeMessage = 0;  // anchors no longer found, now covering their message
        // Anchors that a key of this process alone cannot check (their fingerprints were made
        // under another key): each covers its message meanwhile and stays stored as it was.
        int64_t unchecked = 0;
        bool operator==(const Loaded&) const = default;
    };

    using AnchorMap = std::map<std::string, std::vector<RedactionAnchor>>;
    using LegacyMap = std::map<std::string, std::vector<LegacyAnchor>>;

    // Everything saved, read once, for resolving many conversations from many threads.
    struct Snapshot {
        AnchorMap anchors;
        std::map<std::string, std::vector<Redaction>> legacy;  // under each anchor's own guid
        RedactionSecret secret;

        // The saved redactions of these records. Writes nothing, reports no counts.
        RedactionSet redactions(const std::vector<MessageRecord>& records) const;
    };

    RedactionStore(Settings& settings, RedactionSecret secret, std::string key = std::string(anchorsKey),
                   std::string legacyKey = std::string(legacyAnchorsKey));

    const std::string& key() const { return key_; }
    const std::string& legacyKey() const { return legacyKey_; }
    const RedactionSecret& secret() const { return secret_; }

    // Whether anything at all is saved, in either format.
    bool hasSaved() const;
    // Whether loading these messages asks for the key: something saved belongs to them.
    bool loadNeedsKey(const Messages& messages) const;

    // The conversation's saved redactions. Rewrites the stored maps when legacy entries
    // were taken over or anchors were found moved or widened; otherwise writes nothing, and
    // asks for the key only when there is something to resolve.
    Loaded load(const Messages& messages);
    // Stores `redactions` as everything saved for these messages. Under a key of this process
    // alone, a message that its stored anchors hide whole because the key cannot check them
    // keeps those anchors while the set still hides it whole.
    void save(const RedactionSet& redactions, const Messages& messages);
    Snapshot snapshot() const;

private:
    template <class Anchor>
    struct StoredMap {
        std::map<std::string, std::vector<Anchor>> members;
        // The stored bytes when they did not decode in full; kept aside before a write.
        std::optional<Settings::Data> unreadable;
    };

    StoredMap<RedactionAnchor> readAnchors() const;
    StoredMap<LegacyAnchor> readLegacy() const;
    void writeAnchors(StoredMap<RedactionAnchor>& map);
    void writeLegacy(StoredMap<LegacyAnchor>& map);
    void writeValue(const std::string& key, std::optional<Settings::Data>& unreadable, bool isEmpty,
                    const std::function<std::string()>& encode);
    void keepAside(const std::string& key, const Settings::Data& value);
    void writeSet(const RedactionSet& redactions, const Messages& messages, AnchorMap& map);

    Settings& settings_;
    RedactionSecret secret_;
    std::string key_;
    std::string legacyKey_;
};

}  // namespace ostrel
