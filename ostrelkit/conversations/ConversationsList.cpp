/*
 * Builds the conversation list shown for a chat database, newest first. The path overload opens
 * the database and rejects a schema it cannot read. The ChatDatabase overload then takes one
 * ListReading and settles names, cards and owner addresses, and the ListReading overload merges
 * without touching the database again. One-to-one chats go through group, group chats through
 * groupGroups and, on request, fuzzyMerge. The two results are joined and sorted with inListOrder.
 */
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"

#include <algorithm>

namespace ostrel::Conversations {

// Equal dates fall back to the id, because std::sort does not keep the order of equal elements and
// tied rows could otherwise change places between builds.
bool inListOrder(const Conversation& a, const Conversation& b)
{
    if (a.lastMessageDate != b.lastMessageDate)
        return a.lastMessageDate > b.lastMessageDate;
    return compareText(a.id, b.id) < 0;
}

ListReading read(ChatDatabase& db)
{
    // One snapshot serves every query of this build.
    const SchemaSnapshot schema = db.schemaSnapshot();
    ListReading reading;
    reading.summaries = db.conversationSummaries(schema);
    reading.handleLabels = db.handleLabels();
    reading.groupSummaries = db.groupConversationSummaries(schema);
    reading.participantCounts = db.groupParticipantMessageCounts(schema);
    reading.personCentricIDs = db.personCentricIDs(schema);
    reading.chatLinks = db.groupChatLinks(schema);
    return reading;
}

std::vector<Conversation> list(const ListReading& reading, const Names& contacts, const ContactIDs& contactIDs,
                               const TextSet& ownerIdentifiers, GroupStitch stitch, std::string_view region)
{
    const auto& summaries = reading.summaries;
    const auto& handleLabels = reading.handleLabels;
    TextSet owner = ownerIdentifiers;
    const HandleNormalizer normalize{std::string(region)};
    // One identifier can stand for several handle rows, so the labels are normalized here the same
    // way group normalizes its keys; a different form would make its lookups miss.
    std::map<std::string, std::set<int64_t>> handlesByIdentifier;
    for (const auto& [handle, label] : handleLabels)
        handlesByIdentifier[normalize(label)].insert(handle);

    // These are the keys looked up later, from the handle table and from the summaries. The same
    // key may appear twice.
    std::vector<std::string> fallbackKeys;
    fallbackKeys.reserve(handlesByIdentifier.size() + summaries.size());
    for (const auto& [identifier, handles] : handlesByIdentifier)
        fallbackKeys.push_back(identifier);
    for (const auto& summary : summaries)
        if (summary.identifier)
            fallbackKeys.push_back(normalize(*summary.identifier));
    auto fallback = ContactsMap::withNationalFallback(contacts, contactIDs, fallbackKeys);
    const Names names = std::move(fallback.names);
    const ContactIDs cards = std::move(fallback.contactIDs);

    // ownerAddresses counts chats, so one-to-one and group summaries must reach it together: an
    // address seen in one of each counts 2 and qualifies, while two separate calls would count 1
    // and 1.
    std::vector<TextSet> seen;
    seen.reserve(summaries.size() + reading.groupSummaries.size());
    for (const auto& summary : summaries)
        seen.push_back(summary.ownerIdentifiers);
    for (const auto& summary : reading.groupSummaries)
        seen.push_back(summary.ownerIdentifiers);
    const TextSet sentFrom = ownerAddresses(seen, region);
    owner.insert(sentFrom.begin(), sentFrom.end());

    std::vector<Conversation> conversations = group(summaries, names, cards, handlesByIdentifier, owner, region);

    // Takes the cards after the national fallback, as group does, so that both kinds of chat tie a
    // handle to the same card.
    const auto keys = personKeys(handleLabels, reading.personCentricIDs, cards, region);
    std::vector<Conversation> groups = groupGroups(reading.groupSummaries, handleLabels, names,
                                                   reading.participantCounts, keys, reading.chatLinks, owner, region);
    if (stitch == GroupStitch::fuzzy)
        groups = fuzzyMerge(groups, names);

    conversations.insert(conversations.end(), std::make_move_iterator(groups.begin()),
                         std::make_move_iterator(groups.end()));
    std::sort(conversations.begin(), conversations.end(), inListOrder);
    return conversations;
}

std::vector<Conversation> list(ChatDatabase& db, bool resolvingContacts, const std::optional<Names>& contacts,
                               const std::optional<ContactIDs>& contactIDs, const TextSet& ownerIdentifiers,
                               GroupStitch stitch, std::string_view region, const Environment& environment)
{
    const ListReading reading = read(db);
    // Cards passed by the caller win over loaded ones, even when the passed map is empty.
    ContactIDs cards = contactIDs.value_or(ContactIDs{});
    TextSet owner = ownerIdentifiers;
    Names names;
    if (contacts) {
        names = *contacts;
    } else if (resolvingContacts) {
        // A throw from buildContactInfo comes before the first assignment, so names stay empty and
        // cards and owner keep what the caller gave.
        try {
            ContactsMap::ContactInfo info = ContactsMap::buildContactInfo(region, environment);
            names = std::move(info.names);
            if (!contactIDs)
                cards = std::move(info.contactIDs);
            owner.insert(info.ownerIdentifiers.begin(), info.ownerIdentifiers.end());
        } catch (const std::exception&) {
            // Without contacts the list shows numbers; the loader reports access itself.
        }
    }
    return list(reading, names, cards, owner, stitch, region);
}

std::vector<Conversation> list(const std::filesystem::path& database, bool resolvingContacts,
                               const Environment& environment)
{
    ChatDatabase db(database);
    // Checked before the first list query, so an unsupported schema ends in this error and not in
    // a failing query.
    if (auto problems = db.schemaProblems(); !problems.empty())
        throw UnsupportedSchemaError(std::move(problems));
    return list(db, resolvingContacts, std::nullopt, std::nullopt, {}, GroupStitch::exact,
                ContactsMap::currentRegion(), environment);
}

}  // namespace ostrel::Conversations
