#pragma once

// Reads one conversation's records, group events and skipped rows in one database read.

#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/SkippedMessage.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ostrel {

class ChatDatabase;
class ExtractToken;

// Reads one conversation: its message records, its group event lines and the rows that
// did not become records, all in one read of the open database. Holds nothing of its own;
// make one per read from the open database and the current labels.
struct ConversationReader {
    ChatDatabase& db;
    // Every handle's resolved label: a contact's name, else the handle's number or address.
    std::map<int64_t, std::string> labels;

    struct Read {
        std::vector<MessageRecord> records;            // in extraction order
        std::vector<Transcript::SystemEvent> events;   // a group's, when asked for; else empty
        std::vector<SkippedMessage> skipped;

        bool operator==(const Read&) const = default;
    };

    // The conversation's records and skipped rows, with a group's events when `events`
    // holds. A cancelled `token` ends the read with ExtractionCancelled: before any query
    // of each attempt, while the rows are stepped, and after the read (its result is then
    // dropped). Database errors are thrown after the database's retry rule; nothing partial
    // is returned. Blocks: call it off the interface thread.
    Read read(const Conversation& conversation, bool events, const ExtractToken* token = nullptr) const;
};

}  // namespace ostrel
