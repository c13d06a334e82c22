/*
 * Builds one group conversation out of the chat rows already found to belong together. The chats
 * are put newest first, and that order decides the primary identifier, the name and the last
 * message date. Handles come from the chats' member lists and from the message counts; the owner's
 * are set aside, and the rest are gathered by person key into participants. The former mark has to
 * be set before the roster is sorted, and the title is composed from the finished roster.
 */
#include "ostrelkit/conversations/Conversations.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace ostrel::Conversations {
namespace {

using Summary = ChatDatabase::GroupConversationSummary;
using Totals = std::map<int64_t, int64_t>;

// One participant per person: the handle the person wrote most from represents them, and
// the address shown is the first of theirs that a contact carries.
Participant makeParticipant(const std::string& key, const std::set<int64_t>& handles, const Totals& totals,
                            const HandleText& identifier, const Names& names)
{
    // Needs at least one handle. The caller's map creates a person's entry only while inserting a
    // handle, so the set is never empty there.
    int64_t primary = *handles.begin();
    int64_t best = -1;
    for (const int64_t handle : handles) {  // ascending, so ties keep the smallest row id
        const auto total = totals.find(handle);
        const int64_t count = total == totals.end() ? 0 : total->second;
        // With totals of 10 for handle 5 and 25 for handle 8, handle 8 becomes the primary. A
        // handle without a total counts as 0, which still beats the initial -1.
        if (count > best) {
            best = count;
            primary = handle;
        }
    }
    const std::string primaryAddress = identifier(primary);
    std::string chosen = primaryAddress;
    if (!names.empty()) {
        // The order is the preference: the primary handle's address, then the person key, then all
        // the person's addresses in text order. Repeats do no harm because the search stops at the
        // first candidate that has a name; when none has one, the primary address stays.
        std::vector<std::string> candidates{primaryAddress, key};
        std::vector<std::string> others;
        for (const int64_t handle : handles)
            others.push_back(identifier(handle));
        std::sort(others.begin(), others.end(), TextLess());
        candidates.insert(candidates.end(), others.begin(), others.end());
        const auto named = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const std::string& candidate) { return names.contains(candidate); });
        if (named != candidates.end())
            chosen = *named;
    }
    // The handle id remains that of the busiest handle even when the identifier was taken from
    // another handle or from the person key, so the two need not belong together.
    return Participant::member(
        {.handleID = primary, .identifier = std::move(chosen), .handleIDs = handles, .personKey = key});
}

// Current members before former ones, then the busiest first, then by address.
void sortRoster(std::vector<Participant>& participants, const Totals& totals)
{
    // Adds up all of a person's handles, so someone who wrote 10 messages from one and 25 from
    // another ranks with 35.
    const auto volume = [&](const Participant& participant) {
        int64_t sum = 0;
        for (const int64_t handle : participant.handleIDs)
            if (const auto total = totals.find(handle); total != totals.end())
                sum += total->second;
        return sum;
    };
    // Each sum is worked out once here and carried with its participant, instead of being
    // recomputed at every comparison.
    std::vector<std::pair<int64_t, Participant>> keyed;
    keyed.reserve(participants.size());
    for (Participant& participant : participants)
        keyed.emplace_back(volume(participant), std::move(participant));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second.isFormer != b.second.isFormer)
            return !a.second.isFormer;
        if (a.first != b.first)
            return a.first > b.first;
        return compareText(a.second.identifier, b.second.identifier) < 0;
    });
    // The elements were moved from above, so they are dropped before the sorted ones are put back.
    participants.clear();
    for (auto& [count, participant] : keyed)
        participants.push_back(std::move(participant));
}

}  // namespace

std::string composedTitle(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end(), TextLess());
    std::string out;
    for (const std::string& text : texts) {
        if (!out.empty())
            out += ", ";
        out += text;
    }
    return out;
}

std::string legacyGroupID(std::vector<int64_t> handleIDs)
{
    // Sorted as numbers, not as text: 12, 3, 3 gives "group:3,3,12".
    std::sort(handleIDs.begin(), handleIDs.end());
    std::string id = "group:";
    for (size_t i = 0; i < handleIDs.size(); ++i) {
        if (i > 0)
            id += ',';
        id += std::to_string(handleIDs[i]);
    }
    return id;
}

std::string legacyGroupID(const std::set<int64_t>& handleIDs)
{
    return legacyGroupID(std::vector<int64_t>(handleIDs.begin(), handleIDs.end()));
}

Conversation buildGroup(const std::vector<Summary>& members, const HandleText& identifier, const HandleText& person,
                        const HandleTest& isOwner, const Names& names,
                        const ChatDatabase::ParticipantMessageCounts& participantCounts)
{
    if (members.empty())
        throw std::invalid_argument("a group is built from one chat or more");
    std::vector<const Summary*> ordered;
    for (const Summary& member : members)
        ordered.push_back(&member);
    // Chats with equal dates go by the higher chat id, so the result does not depend on the order
    // in which the members were passed.
    std::sort(ordered.begin(), ordered.end(), [](const Summary* a, const Summary* b) {
        if (a->lastMessageDate != b->lastMessageDate)
            return a->lastMessageDate > b->lastMessageDate;
        return a->chatID > b->chatID;
    });
    const Summary& first = *ordered.front();
    const std::string primary = first.identifier ? *first.identifier : "group" + std::to_string(first.chatID);

    std::optional<std::string> groupName;
    for (const Summary* member : ordered)
        if (member->displayName && !member->displayName->empty()) {
            // The newest chat with a non-empty name decides, so a newer unnamed chat does not hide
            // an older chat's name.
            groupName = member->displayName;
            break;
        }

    std::set<int64_t> chatIDs;
    for (const Summary* member : ordered)
        chatIDs.insert(member->chatID);

    // Messages per handle over all the chats. Looping over the set of chat ids keeps a repeated id
    // from being counted twice.
    Totals totals;
    for (const int64_t chatID : chatIDs)
        if (const auto counts = participantCounts.find(chatID); counts != participantCounts.end())
            for (const auto& [handle, count] : counts->second)
                totals[handle] += count;

    std::set<int64_t> current;
    for (const Summary* member : ordered)
        current.insert(member->participantHandles.begin(), member->participantHandles.end());
    // Handles with message counts are added to the listed members, which is how people who left
    // are found: with members {1, 2} and counts for 2 and 7, everyone is {1, 2, 7}.
    std::set<int64_t> everyone = current;
    for (const auto& [handle, count] : totals)
        everyone.insert(handle);

    // The owner's handles are split off here and so stay out of the participants, the target
    // handles and the identifiers; they are returned in a field of their own.
    std::set<int64_t> ownerHandles, targets;
    for (const int64_t handle : everyone)
        (isOwner(handle) ? ownerHandles : targets).insert(handle);

    std::map<std::string, std::set<int64_t>> people;
    for (const int64_t handle : targets)
        people[person(handle)].insert(handle);

    std::vector<Participant> participants;
    participants.reserve(people.size());
    for (const auto& [key, handles] : people) {
        Participant participant = makeParticipant(key, handles, totals, identifier, names);
        // A person is former only when none of their handles is listed in any of the chats; having
        // changed from one number to another within the group does not count as leaving.
        participant.isFormer =
            std::none_of(handles.begin(), handles.end(), [&](int64_t handle) { return current.contains(handle); });
        participants.push_back(std::move(participant));
    }
    sortRoster(participants, totals);
    // Labels tell the members apart from one another, so they are given once the roster is
    // complete.
    relabel(participants, names);

    std::string displayName;
    if (groupName) {
        displayName = *groupName;
    } else {
        std::vector<std::string> shown;
        for (const Participant& participant : participants)
            if (!participant.isFormer)
                shown.push_back(participant.identifier);
        // Without a group name the title lists the identifiers of the current members. When only
        // former members or nobody but the owner remain, the newest chat's primary identifier is
        // used.
        displayName = shown.empty() ? primary : composedTitle(std::move(shown));
    }

    TextSet chatKeys;
    int64_t messageCount = 0;
    TextSet legacyIDs;
    std::optional<Date> firstMessageDate;
    for (const Summary* member : ordered) {
        chatKeys.insert(chatKey(member->guid, member->chatID));
        messageCount += member->messageCount;
        // One older id for each chat's own members, and below one for their union: chats with
        // handles {3, 5} and {3, 9} give "group:3,5", "group:3,9" and "group:3,5,9". Equal ids
        // collapse in the set.
        legacyIDs.insert(legacyGroupID(member->participantHandles));
        // Keeps the earliest known date; chats without one are passed over, and the field stays
        // empty if none has one.
        if (member->firstMessageDate && (!firstMessageDate || *member->firstMessageDate < *firstMessageDate))
            firstMessageDate = member->firstMessageDate;
    }
    legacyIDs.insert(legacyGroupID(current));

    TextSet identifiers;
    for (const int64_t handle : targets)
        identifiers.insert(identifier(handle));

    // Taken before the keys are moved into the result.
    std::string id = conversationID(chatKeys);
    return {.id = std::move(id),
            .legacyIDs = std::move(legacyIDs),
            .chatGUIDs = std::move(chatKeys),
            .displayName = std::move(displayName),
            .chatIDs = std::move(chatIDs),
            .targetHandles = std::move(targets),
            .identifiers = std::move(identifiers),
            .lastMessageDate = first.lastMessageDate,
            .messageCount = messageCount,
            .primaryIdentifier = primary,
            .isGroup = true,
            .participants = std::move(participants),
            .groupName = std::move(groupName),
            .firstMessageDate = firstMessageDate,
            .ownerHandles = std::move(ownerHandles)};
}

}  // namespace ostrel::Conversations
