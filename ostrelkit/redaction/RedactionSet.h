#pragma once

// The redactions of any number of messages, keyed by message guid.

#include "ostrelkit/redaction/Redaction.h"
#include "ostrelkit/redaction/RedactionAnchor.h"
#include "ostrelkit/base/Text.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FingerprintKey;
struct MessageRecord;

// The redactions of any number of messages, keyed by message guid. Two rules hold after
// every operation: a guid is a key only while it has redactions, and a message that holds
// the whole-message redaction holds nothing else. Ranges are stored as given, never merged:
// overlapping and touching ranges become one token only when a body is spliced.
class RedactionSet {
public:
    using Redactions = std::set<Redaction>;

    RedactionSet() = default;

    bool isEmpty() const { return byGuid_.empty(); }
    const std::map<std::string, Redactions, std::less<>>& byGuid() const { return byGuid_; }

    // Every redaction of every message, message after message.
    std::vector<Redaction> all() const;
    // The redactions of one message; empty when it has none.
    std::vector<Redaction> redactions(std::string_view guid) const;

    // A whole-message redaction replaces whatever the message had; a range added to a
    // wholly redacted message is absorbed; an equal value is not stored twice.
    void add(const Redaction& redaction);
    // Removes exactly that value; removing a range from a wholly redacted message leaves
    // the whole-message redaction in place.
    void remove(const Redaction& redaction);
    // True when exactly that value is stored, or when its message is wholly redacted.
    bool contains(const Redaction& redaction) const;

    bool operator==(const RedactionSet&) const = default;

    // ---- Anchors (RedactionSetAnchors.cpp): how redactions survive a restart.

    // What stored anchors stand for in freshly read records.
    struct AnchorResolution;

    // HMAC-SHA256 under `key` of the code units of `text` in `range` laid out as UTF-16LE,
    // in 64 lower-case hexadecimal digits. The caller keeps the range inside the text.
    static std::string fingerprint(U16View text, IntRange range, const FingerprintKey& key);

    // The anchors to store for this set. A ranged redaction whose message is not among
    // the records, or whose range does not fit the body, gives no anchor.
    std::vector<RedactionAnchor> anchors(const std::vector<MessageRecord>& records, const FingerprintKey& key) const;

    // The redactions the anchors stand for: each at its stored position, at every position
    // where its hidden text now is, or widened to its whole message when the text is gone.
    // Anchors of messages that are not among the records are restored as stored.
    static AnchorResolution resolve(const std::vector<RedactionAnchor>& anchors,
                                    const std::vector<MessageRecord>& records, const FingerprintKey& key);

private:
    std::map<std::string, Redactions, std::less<>> byGuid_;
};

struct RedactionSet::AnchorResolution {
    RedactionSet redactions;
    std::vector<RedactionAnchor> moved;     // found elsewhere in the body, as stored
    std::vector<std::string> wholeMessage;  // one guid per anchor widened to its message
    bool operator==(const AnchorResolution&) const = default;
};

}  // namespace ostrel
