#pragma once

// The steps that assemble the conversation list from the database's summaries, grouped by stage.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/conversations/GroupStitch.h"
#include "ostrelkit/conversations/Participant.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/platform/Environment.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel::Conversations {

// The key of one chat row: its guid when it has a non-empty one, else "rowid:" and the
// row id ("rowid:42").
std::string chatKey(const std::optional<std::string>& guid, int64_t chatID);

// A conversation's id: "chat:" followed by the smallest of its chat keys in text order,
// or "chat:" alone when it has none.
std::string conversationID(const TextSet& chatKeys);

// Contact names by participant identifier (a normalized handle).
using Names = std::map<std::string, std::string>;
// Contact card identifiers by normalized handle.
using ContactIDs = std::map<std::string, std::string>;

// A short label for each participant's handle row id that tells the group's members
// apart: the first name alone, the first name and last initial ("Sam K.") when first
// names clash, the full name when even those clash; the display number without a name.
std::map<int64_t, std::string> groupSpeakerLabels(const std::vector<Participant>& participants, const Names& names);

// Writes the speaker labels into the participants; with no names at all, labels stay.
void relabel(std::vector<Participant>& participants, const Names& names);

// A North American number in any punctuation, with or without its country code, as
// "(415) 555-0100"; every other handle as stored.
std::string displayNumber(std::string_view handle);

// ---- The whole list (ConversationsList.cpp)

// List order: whether `a` comes before `b`: newer last message first, equal dates by id
// in text order.
bool inListOrder(const Conversation& a, const Conversation& b);

// What the list is built from, as one pass over the database read it: kept so that the
// list can be built again with other names without asking the database.
struct ListReading {
    std::vector<ChatDatabase::ConversationSummary> summaries;
    ChatDatabase::HandleLabels handleLabels;
    std::vector<ChatDatabase::GroupConversationSummary> groupSummaries;
    ChatDatabase::ParticipantMessageCounts participantCounts;
    ChatDatabase::PersonCentricIDs personCentricIDs;
    ChatDatabase::GroupChatLinks chatLinks;
};

// Reads what the list is built from; database errors are thrown.
ListReading read(ChatDatabase& db);

// The conversation list of a reading with these names, card identifiers and owner's
// handles; asks nothing of the database or the contacts.
std::vector<Conversation> list(const ListReading& reading, const Names& contacts, const ContactIDs& contactIDs,
                               const TextSet& ownerIdentifiers, GroupStitch stitch, std::string_view region);

// The conversation list of an open database: one conversation per person across their
// handles, services and chats, one per group (stitched across membership changes in the
// fuzzy mode), newest last message first, equal dates by id in text order.
// `contacts` given (even empty) is the names map; absent, contacts are read from the
// contacts file that `environment` names only when `resolvingContacts` holds, and a
// failure there leaves the list without names. Database errors are thrown; no partial list
// is returned.
std::vector<Conversation> list(ChatDatabase& db, bool resolvingContacts, const std::optional<Names>& contacts,
                               const std::optional<ContactIDs>& contactIDs, const TextSet& ownerIdentifiers,
                               GroupStitch stitch, std::string_view region,
                               const Environment& environment = Environment::process());

// Opens the file read-only and builds its list in the exact mode and the current region,
// without contacts given. Throws UnsupportedSchemaError before any other read when the
// file lacks what the list needs.
std::vector<Conversation> list(const std::filesystem::path& database, bool resolvingContacts,
                               const Environment& environment = Environment::process());

// The one-to-one conversations: the chats of one person (one normalized handle, or one
// contact card) merged into one conversation, in list order.
std::vector<Conversation> group(const std::vector<ChatDatabase::ConversationSummary>& summaries,
                                const Names& contacts, const ContactIDs& contactIDs,
                                const std::map<std::string, std::set<int64_t>>& handlesByIdentifier,
                                const TextSet& owner, std::string_view region);

// A person key for every handle row of `handleLabels`: handles linked by the same
// normalized label, the same person-centric id or the same contact card share the
// smallest non-empty normalized label of their cluster; a cluster without any label gives
// each of its handles "h" and its row id.
std::map<int64_t, std::string> personKeys(const std::map<int64_t, std::string>& handleLabels,
                                          const std::map<int64_t, std::string>& personCentricIDs,
                                          const ContactIDs& contactIDs, std::string_view region);

// The owner's addresses among the sent-from addresses of every chat: those (normalized)
// that occur in two chats or more. An address used in one chat only is not taken.
TextSet ownerAddresses(const std::vector<TextSet>& seen, std::string_view region);

// The key earlier versions kept for a raw handle text: lower case for an address with
// "@"; else the number characters as "+…" (with "+1" for a national number).
std::string legacyHandleKey(std::string_view raw);

// ---- Group chats (ConversationsGroups.cpp)

// The per-handle questions the group builder asks: a handle's normalized address (or "h"
// and its row id), its person key, and whether it is one of the owner's.
using HandleText = std::function<std::string(int64_t handleID)>;
using HandleTest = std::function<bool(int64_t handleID)>;

// A group title composed of member texts: the texts in text order, each but the first
// preceded by ", " (none is written while the title is still empty).
std::string composedTitle(std::vector<std::string> texts);

// The older id of a group: "group:" and the handle row ids ascending, joined with ",".
// Every element given is written, so a repeated row id appears twice.
std::string legacyGroupID(std::vector<int64_t> handleIDs);
std::string legacyGroupID(const std::set<int64_t>& handleIDs);

// The one group conversation of a set of group chats found to be one group (never empty):
// one participant per person among the members other than the owner, current members
// first, busiest first, former members marked. Throws std::invalid_argument without chats.
Conversation buildGroup(const std::vector<ChatDatabase::GroupConversationSummary>& members,
                        const HandleText& identifier, const HandleText& person, const HandleTest& isOwner,
                        const Names& names, const ChatDatabase::ParticipantMessageCounts& participantCounts);

// The group conversations: chats with the same people, or sharing a lookup identifier or
// group id, joined into one, but never two chats that carry two different group names.
// In list order.
std::vector<Conversation> groupGroups(const std::vector<ChatDatabase::GroupConversationSummary>& summaries,
                                      const std::map<int64_t, std::string>& handleLabels, const Names& names,
                                      const ChatDatabase::ParticipantMessageCounts& participantCounts,
                                      const std::map<int64_t, std::string>& personKeys,
                                      const ChatDatabase::GroupChatLinks& chatLinks, const TextSet& owner,
                                      std::string_view region);

// A group name lower-cased, its words (split at any white space or line break) joined
// with single spaces; nothing when there is no name or no word.
std::optional<std::string> normalizedGroupName(const std::optional<std::string>& name);

// ---- Stitching across membership changes (ConversationsStitching.cpp)

// Merges the group conversations that are one group continued under a changed roster:
// every cluster of groups that all match each other pairwise, seeded by the newest group
// not yet taken. Other conversations come first, in their input order, then the clusters
// in the order they were formed. With fewer than two groups the input comes back as is.
std::vector<Conversation> fuzzyMerge(const std::vector<Conversation>& conversations, const Names& names);

// Whether two group conversations are the same group: no conflicting names, not active
// side by side, and rosters of three people or more that are equal, one holding the other
// closely, or overlapping by 80 % under one shared name.
bool fuzzyPairMatches(const Conversation& a, const Conversation& b);

// Whether both had messages over the same stretch of time: more than a day of overlap, or
// up to a day when one lies wholly within the other.
bool wereActiveTogether(const Conversation& a, const Conversation& b);

// The people currently in a group: the person keys of its current participants, or "h"
// and each target handle's row id when it has no participants.
TextSet rosterKeys(const Conversation& conversation);

}  // namespace ostrel::Conversations
