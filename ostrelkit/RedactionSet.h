#pragma once

#include "ostrelkit/Redaction.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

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

private:
    std::map<std::string, Redactions, std::less<>> byGuid_;
};

}  // namespace ostrel
