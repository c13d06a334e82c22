/*
 * Decides which group chat rows are one conversation and has each set built into one. Every chat
 * is an index into a list sorted by chat id, and a union over those indices, given the normalized
 * group names, collects the joins. A first pass joins chats with the same people, a second those
 * that share a link key or a group id. The handle lookups made at the start serve both the roster
 * pass and the building, so the two agree on who is a person and who is the owner.
 */
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/conversations/NameAwareUnion.h"

#include <algorithm>
#include <unordered_map>

namespace ostrel::Conversations {
namespace {

using Summary = ChatDatabase::GroupConversationSummary;
using Roster = std::vector<std::string>;

// Whether a character (a grapheme cluster) is white space: its first scalar is.
bool isWhiteSpace(std::string_view character)
{
    // Trimming moves the start of the view only when the first scalar is white space, so comparing
    // the data pointers answers the question; a cluster that is all white space comes back empty.
    const std::string_view rest = trimWhitespaceAndNewlines(character);
    return rest.empty() || rest.data() != character.data();
}

// Compares rosters element by element with the text order that also sorts the keys inside them.
struct RosterLess {
    bool operator()(const Roster& a, const Roster& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), TextLess());
    }
};

// Joins the first index of each bucket with each of the others in turn.
void joinBucket(NameAwareUnion& sets, const std::vector<size_t>& bucket)
{
    // A bucket of one chat or none joins nothing, and front() is then not reached, so callers may
    // pass an empty bucket.
    for (size_t i = 1; i < bucket.size(); ++i)
        sets.unite(bucket.front(), bucket[i]);
}

}  // namespace

std::optional<std::string> normalizedGroupName(const std::optional<std::string>& name)
{
    if (!name)
        return std::nullopt;
    const std::string lower = lowercased(*name);
    std::string out;
    std::string word;
    for (const std::string_view character : graphemes(lower)) {
        if (!isWhiteSpace(character)) {
            word += character;
            continue;
        }
        if (!word.empty()) {
            // The space goes in front of every word but the first, so leading, trailing and
            // repeated white space leaves no trace: "  Book \n Club " becomes "book club".
            out += out.empty() ? "" : " ";
            out += word;
            word.clear();
        }
    }
    // A name that does not end in white space leaves its last word still to be written.
    if (!word.empty()) {
        out += out.empty() ? "" : " ";
        out += word;
    }
    if (out.empty())
        return std::nullopt;
    return textKey(out);
}

std::vector<Conversation> groupGroups(const std::vector<Summary>& summaries,
                                      const std::map<int64_t, std::string>& handleLabels, const Names& names,
                                      const ChatDatabase::ParticipantMessageCounts& participantCounts,
                                      const std::map<int64_t, std::string>& personKeys,
                                      const ChatDatabase::GroupChatLinks& chatLinks, const TextSet& owner,
                                      std::string_view region)
{
    if (summaries.empty())
        return {};

    // Handles recur in many chats; each is normalized once.
    const HandleNormalizer normalize{std::string(region)};
    std::unordered_map<int64_t, std::string> addresses;
    // A handle without a label gets "h" and its row id, such as "h42". The lambdas here hold
    // references to locals, so they must not outlive this call; buildGroup uses them only while it
    // runs.
    const HandleText identifier = [&](int64_t handle) -> std::string {
        if (const auto known = addresses.find(handle); known != addresses.end())
            return known->second;
        const auto label = handleLabels.find(handle);
        std::string address = label != handleLabels.end() ? normalize(label->second) : "h" + std::to_string(handle);
        return addresses.emplace(handle, std::move(address)).first->second;
    };
    const HandleText person = [&](int64_t handle) -> std::string {
        if (const auto key = personKeys.find(handle); key != personKeys.end())
            return key->second;
        return identifier(handle);
    };
    // Either match is enough, so a second handle of the owner is recognized through the person key
    // even when its own address is not listed.
    const HandleTest isOwner = [&](int64_t handle) {
        return owner.contains(identifier(handle)) || owner.contains(person(handle));
    };

    // The names, the union and both passes below use positions in this sorted copy, so it must not
    // be reordered after this point.
    std::vector<Summary> sorted = summaries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Summary& a, const Summary& b) { return a.chatID < b.chatID; });

    std::vector<std::optional<std::string>> groupNames;
    groupNames.reserve(sorted.size());
    for (const Summary& summary : sorted)
        groupNames.push_back(normalizedGroupName(summary.displayName));
    NameAwareUnion sets(groupNames);

    // Same people (other than the owner): one group, unless their names say otherwise.
    std::map<Roster, std::vector<size_t>, RosterLess> rosters;
    for (size_t i = 0; i < sorted.size(); ++i) {
        // The set sorts the keys and drops repeats, so two chats that reach the same person
        // through different handles get equal rosters.
        TextSet keys;
        for (const int64_t handle : sorted[i].participantHandles)
            if (!isOwner(handle))
                keys.insert(person(handle));
        // A chat with nobody but the owner is left out; otherwise all such chats would share the
        // empty roster and be joined.
        if (!keys.empty())
            rosters[Roster(keys.begin(), keys.end())].push_back(i);
    }
    for (const auto& [roster, indices] : rosters) {
        std::vector<size_t> unnamed;
        std::map<std::string, std::vector<size_t>, TextLess> named;
        for (const size_t i : indices) {
            if (groupNames[i])
                named[*groupNames[i]].push_back(i);
            else
                unnamed.push_back(i);
        }
        // With one name or none there is nothing to keep apart, so the unnamed chats join the
        // named ones.
        if (named.size() < 2) {
            joinBucket(sets, indices);
            continue;
        }
        // Chats of several names stay apart; the unnamed ones form a group of their own.
        for (const auto& [name, bucket] : named)
            joinBucket(sets, bucket);
        joinBucket(sets, unnamed);
    }

    // Shared lookup identifiers and group ids.
    std::map<std::string, std::vector<size_t>, TextLess> links;
    for (size_t i = 0; i < sorted.size(); ++i) {
        TextSet keys;
        if (const auto found = chatLinks.find(sorted[i].chatID); found != chatLinks.end())
            keys = found->second;
        if (sorted[i].groupID) {
            const std::string_view groupID = trimSpacesAndTabs(*sorted[i].groupID);
            // A blank group id is no link, or unrelated chats with blank ids would be joined. The
            // prefix keeps a group id from matching an unprefixed link key with the same text.
            if (!groupID.empty())
                keys.insert("group_id:" + std::string(groupID));
        }
        for (const std::string& key : keys)
            links[key].push_back(i);
    }
    for (const auto& [key, indices] : links)
        joinBucket(sets, indices);

    std::vector<Conversation> conversations;
    for (const std::vector<size_t>& indices : sets.groups()) {
        std::vector<Summary> members;
        members.reserve(indices.size());
        for (const size_t i : indices)
            members.push_back(sorted[i]);
        conversations.push_back(buildGroup(members, identifier, person, isOwner, names, participantCounts));
    }
    // The sets do not come out by date, so the list order is established here.
    std::sort(conversations.begin(), conversations.end(), inListOrder);
    return conversations;
}

}  // namespace ostrel::Conversations
