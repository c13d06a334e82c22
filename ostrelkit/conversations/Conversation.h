#pragma once

// The conversation list's entry: one person or one group chat, as a plain value.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/conversations/Participant.h"
#include "ostrelkit/base/Text.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

// One entry of the conversation list: one person across all their handles, services and
// chats, or one group chat (possibly stitched from several chat rows). A plain value built
// with designated initializers: nothing refers back to the database, and no field changes
// after construction.
struct Conversation {
    std::string id;                    // "chat:" and the smallest chat key in text order
    TextSet legacyIDs;                 // keys under which older stored references name it
    TextSet chatGUIDs;                 // chat keys: guids, or "rowid:" keys without one
    std::string displayName;
    std::set<int64_t> chatIDs;         // the chat rows whose messages make it up
    std::set<int64_t> targetHandles;   // the other person's handles, or a group's members'
    TextSet identifiers;
    Date lastMessageDate;
    int64_t messageCount = 0;
    std::string primaryIdentifier;
    bool isContact = false;
    bool isGroup = false;
    std::vector<Participant> participants;  // roster order; empty one-to-one
    std::optional<std::string> groupName;
    std::optional<Date> firstMessageDate;
    std::set<int64_t> ownerHandles;
    bool isNoteToSelf = false;

    // Every field compares, texts in text order, sets as sets, participants in order.
    bool operator==(const Conversation&) const;
};

}  // namespace ostrel
