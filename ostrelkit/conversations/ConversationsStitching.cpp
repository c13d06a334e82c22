/*
 * Joins group conversations that look like one group continued in several chats. fuzzyMerge
 * reduces each group to a Profile through one shared Interner, tests every pair with matches and
 * keeps the answers in a PairTable. It then grows clusters in which each group matches every
 * other, and mergeCluster turns a cluster into one Conversation led by its newest chat.
 * fuzzyPairMatches and wereActiveTogether run the same tests on a single pair.
 */
#include "ostrelkit/conversations/Conversations.h"

#include <algorithm>
#include <cstdint>

namespace ostrel::Conversations {
namespace {

// In seconds, the unit of the overlap computed in activeTogether.
constexpr double oneDay = 86400;

// What the pair test reads of a group, with texts replaced by small numbers so that the
// n(n-1)/2 tests of a list compare integers only.
struct Profile {
    // Empty when the group has no usable name; matches then sees no conflict with any other name.
    std::optional<int> name;
    // The order is required: matches compares and walks two rosters in step.
    std::vector<int> roster;  // ascending
    std::optional<Date> first;
    Date last;
};

// Gives each distinct text a number in order of first sight. Numbers from two Interners cannot be
// compared, so profiles that meet in a test must come from the same one.
class Interner {
public:
    int operator()(const std::string& text)
    {
        // The size is read before the insertion, so the first text gets 0. For a known text
        // emplace inserts nothing and returns the number it already has.
        return numbers_.emplace(text, static_cast<int>(numbers_.size())).first->second;
    }

private:
    std::map<std::string, int, TextLess> numbers_;
};

Profile profile(const Conversation& conversation, Interner& intern)
{
    Profile p;
    if (const auto name = normalizedGroupName(conversation.groupName))
        p.name = intern(*name);
    for (const std::string& key : rosterKeys(conversation))
        p.roster.push_back(intern(key));
    // Numbers follow first sight and not text order, so the keys do not arrive ascending.
    std::sort(p.roster.begin(), p.roster.end());
    p.first = conversation.firstMessageDate;
    p.last = conversation.lastMessageDate;
    return p;
}

// Tells whether two chats were in use side by side, which speaks against one being the
// continuation of the other. Without both first dates it cannot tell and answers false.
bool activeTogether(const Profile& a, const Profile& b)
{
    if (!a.first || !b.first)
        return false;
    // Negative when one chat ended before the other began. With chats on days 0 to 10 and 9.5 to
    // 20 the overlap is 43200 seconds and neither lies inside the other, so the answer is false; a
    // chat from day 4 to 4.5 inside the first gives true.
    const double overlap =
        std::min(a.last, b.last).unixSeconds - std::max(*a.first, *b.first).unixSeconds;
    if (overlap <= 0)
        return false;
    if (overlap > oneDay)
        return true;
    // A chat recreated with new members may overlap the old one briefly; one lying wholly
    // inside the other was in use beside it.
    return (*a.first >= *b.first && a.last <= b.last) || (*b.first >= *a.first && b.last <= a.last);
}

bool matches(const Profile& a, const Profile& b)
{
    // Two different names rule the pair out whatever the rosters say; a missing name does not.
    if (a.name && b.name && *a.name != *b.name)
        return false;
    if (activeTogether(a, b))
        return false;
    // Rosters of one or two people say too little, so even identical ones do not match.
    if (a.roster.size() < 3 || b.roster.size() < 3)
        return false;
    if (a.roster == b.roster)
        return true;
    // Counts common members in one pass: the side with the smaller number advances, and equal
    // numbers advance both.
    size_t shared = 0;
    for (auto i = a.roster.begin(), j = b.roster.begin(); i != a.roster.end() && j != b.roster.end();) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++shared;
            ++i;
            ++j;
        }
    }
    // Rosters of 3 and 5 with 3 shared pass, with a difference of 2 and a ratio of 0.6. Rosters of
    // 3 and 6 fail at 0.5, and 10 and 14 fail because the difference is 4, although the ratio is
    // about 0.71.
    const size_t smaller = std::min(a.roster.size(), b.roster.size());
    const size_t larger = std::max(a.roster.size(), b.roster.size());
    // One roster holding the other: members added or removed, a few at a time.
    if (shared == smaller && larger - smaller < 4 &&
        static_cast<double>(shared) / static_cast<double>(larger) >= 0.6)
        return true;
    // The number of people in either roster. Two rosters of 9 sharing 8 have 10 people in total
    // and reach 0.8; two of 5 sharing 4 have 6 and fail at about 0.67.
    const size_t either = a.roster.size() + b.roster.size() - shared;
    if (either == 0 || static_cast<double>(shared) / static_cast<double>(either) < 0.8)
        return false;
    // Members swapped both ways: only a shared name makes it the same group.
    return a.name && b.name && *a.name == *b.name;
}

// A square table of flags, one bit per pair, and one row per group.
class PairTable {
public:
    // Rounds up to whole 64-bit words, so 65 groups take two words a row. words_ must stay
    // declared before bits_, because members are initialized in declaration order and the size of
    // bits_ uses it.
    explicit PairTable(size_t n) : words_((n + 63) / 64), bits_(n * words_, 0) {}

    // Sets one direction only, so the caller sets both. The 64-bit one matters, since shifting a
    // plain int this far would be undefined.
    void set(size_t i, size_t j) { bits_[i * words_ + j / 64] |= uint64_t(1) << (j % 64); }
    bool has(size_t i, size_t j) const { return (bits_[i * words_ + j / 64] >> (j % 64)) & 1; }

    // Whether row `i` holds every bit of `members`.
    bool holdsAll(size_t i, const std::vector<uint64_t>& members) const
    {
        // Compares 64 groups at a time; `members` must have words() entries, or the loop would
        // read past its end.
        const uint64_t* row = bits_.data() + i * words_;
        for (size_t w = 0; w < words_; ++w)
            if ((row[w] & members[w]) != members[w])
                return false;
        return true;
    }

    size_t words() const { return words_; }

private:
    size_t words_;
    std::vector<uint64_t> bits_;
};

// A composed title in which a text that occurs twice shows once.
std::string composedTitleUnique(std::vector<std::string> texts)
{
    // std::unique drops only neighbours, so equal texts have to be sorted next to each other
    // first.
    std::sort(texts.begin(), texts.end(), TextLess());
    texts.erase(std::unique(texts.begin(), texts.end(),
                            [](const std::string& a, const std::string& b) { return textEqual(a, b); }),
                texts.end());
    return composedTitle(std::move(texts));
}

// One group conversation of two or more: the newest chat decides who is a current member,
// the name and the primary identifier.
Conversation mergeCluster(std::vector<Conversation> members, const Names& names)
{
    // Stable, so chats with equal dates keep the order fuzzyMerge put them in and the choice of
    // the newest does not vary.
    std::stable_sort(members.begin(), members.end(), [](const Conversation& a, const Conversation& b) {
        return a.lastMessageDate > b.lastMessageDate;
    });
    // A reference into `members`, read again for the primary identifier at the end, so the vector
    // must not be reordered or moved from in between.
    const Conversation& newest = members.front();

    TextSet currentKeys;
    for (const Participant& participant : newest.participants)
        if (!participant.isFormer)
            currentKeys.insert(participant.personKey);

    std::vector<Participant> seen;
    // Holds positions in `seen` and not references, which would break when the vector grows.
    std::map<std::string, size_t, TextLess> seenAt;
    for (const Conversation& member : members)
        for (const Participant& participant : member.participants) {
            const auto [at, isNew] = seenAt.emplace(participant.personKey, seen.size());
            if (isNew) {
                Participant kept = participant;
                // Judged against the newest chat alone: someone current in an older chat but
                // absent from the newest becomes former, and someone who left an older chat but is
                // in the newest counts as current.
                kept.isFormer = !currentKeys.contains(participant.personKey);
                seen.push_back(std::move(kept));
                continue;
            }
            Participant& kept = seen[at->second];
            // A repeated person only adds handle rows. The other fields stay as first seen, which
            // is in the newest chat that has the person.
            kept.handleIDs.insert(participant.handleIDs.begin(), participant.handleIDs.end());
            kept.handleIDs.insert(kept.handleID);
        }
    // Current members come first, then former ones, each in the order they were seen.
    std::vector<Participant> participants;
    participants.reserve(seen.size());
    for (const Participant& participant : seen)
        if (!participant.isFormer)
            participants.push_back(participant);
    for (const Participant& participant : seen)
        if (participant.isFormer)
            participants.push_back(participant);
    // Runs on the joined roster, because a first word that was unique in one chat may now be
    // shared.
    relabel(participants, names);

    std::optional<std::string> groupName;
    TextSet chatGUIDs, legacyIDs, identifiers;
    std::set<int64_t> chatIDs, targetHandles, ownerHandles;
    Date lastMessageDate = newest.lastMessageDate;
    std::optional<Date> firstMessageDate;
    int64_t messageCount = 0;
    for (const Conversation& member : members) {
        // Members run from newest to oldest, so this keeps the latest name that is not empty.
        if (!groupName && member.groupName && !member.groupName->empty())
            groupName = member.groupName;
        chatGUIDs.insert(member.chatGUIDs.begin(), member.chatGUIDs.end());
        legacyIDs.insert(member.legacyIDs.begin(), member.legacyIDs.end());
        chatIDs.insert(member.chatIDs.begin(), member.chatIDs.end());
        targetHandles.insert(member.targetHandles.begin(), member.targetHandles.end());
        ownerHandles.insert(member.ownerHandles.begin(), member.ownerHandles.end());
        lastMessageDate = std::max(lastMessageDate, member.lastMessageDate);
        // Chats without a first date are passed over; if none has one, the result has none either.
        if (member.firstMessageDate && (!firstMessageDate || *member.firstMessageDate < *firstMessageDate))
            firstMessageDate = member.firstMessageDate;
        messageCount += member.messageCount;
    }
    // The joined set of handles can give an id that no single member had, so it is added beside
    // theirs. This must happen before targetHandles is moved.
    legacyIDs.insert(legacyGroupID(targetHandles));

    std::vector<std::string> current;
    for (const Participant& participant : participants) {
        identifiers.insert(participant.identifier);
        // Former members stay among the identifiers but do not appear in a composed title.
        if (!participant.isFormer)
            current.push_back(participant.identifier);
    }
    std::string displayName = groupName ? *groupName : composedTitleUnique(std::move(current));
    // Computed from the joined GUIDs before they are moved into the result.
    std::string id = conversationID(chatGUIDs);
    return {.id = std::move(id),
            .legacyIDs = std::move(legacyIDs),
            .chatGUIDs = std::move(chatGUIDs),
            .displayName = std::move(displayName),
            .chatIDs = std::move(chatIDs),
            .targetHandles = std::move(targetHandles),
            .identifiers = std::move(identifiers),
            .lastMessageDate = lastMessageDate,
            .messageCount = messageCount,
            .primaryIdentifier = newest.primaryIdentifier,
            .isGroup = true,
            .participants = std::move(participants),
            .groupName = std::move(groupName),
            .firstMessageDate = firstMessageDate,
            .ownerHandles = std::move(ownerHandles)};
}

}  // namespace

// Gives the people a group is compared by. Without participants the handle rows stand in, as in
// "h12". A group with only former participants gives an empty set, which matches then turns down
// as too small.
TextSet rosterKeys(const Conversation& conversation)
{
    TextSet keys;
    if (conversation.participants.empty()) {
        for (const int64_t handle : conversation.targetHandles)
            keys.insert("h" + std::to_string(handle));
        return keys;
    }
    for (const Participant& participant : conversation.participants)
        if (!participant.isFormer)
            keys.insert(participant.personKey);
    return keys;
}

bool wereActiveTogether(const Conversation& a, const Conversation& b)
{
    // Both profiles need the same Interner for their numbers to mean the same texts.
    Interner intern;
    return activeTogether(profile(a, intern), profile(b, intern));
}

bool fuzzyPairMatches(const Conversation& a, const Conversation& b)
{
    Interner intern;
    return matches(profile(a, intern), profile(b, intern));
}

std::vector<Conversation> fuzzyMerge(const std::vector<Conversation>& conversations, const Names& names)
{
    std::vector<Conversation> result;
    // Points into the input, which stays unchanged for the whole call, so no group is copied
    // before its cluster is known.
    std::vector<const Conversation*> groups;
    for (const Conversation& conversation : conversations) {
        if (conversation.isGroup)
            groups.push_back(&conversation);
        else
            result.push_back(conversation);
    }
    // With no pair to test, the input goes back in its own order. Otherwise one-to-one
    // conversations come first and groups follow, and a caller that needs list order sorts
    // afterwards, as list does.
    if (groups.size() < 2)
        return conversations;
    // This order decides the clusters, since earlier groups become seeds and are tried first as
    // candidates.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Conversation* a, const Conversation* b) { return inListOrder(*a, *b); });

    const size_t n = groups.size();
    Interner intern;
    std::vector<Profile> profiles;
    profiles.reserve(n);
    for (const Conversation* group : groups)
        profiles.push_back(profile(*group, intern));

    PairTable table(n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (matches(profiles[i], profiles[j])) {
                // Both directions are stored because each pair is tested once, while holdsAll
                // reads the candidate's own row.
                table.set(i, j);
                table.set(j, i);
            }

    // Greedy clusters of groups that all match each other, each seeded by the newest
    // group not yet taken. A candidate must match every member, so its row must hold
    // every member's bit.
    std::vector<bool> assigned(n, false);
    for (size_t seed = 0; seed < n; ++seed) {
        if (assigned[seed])
            continue;
        assigned[seed] = true;
        std::vector<size_t> cluster{seed};
        std::vector<uint64_t> bits(table.words(), 0);
        bits[seed / 64] |= uint64_t(1) << (seed % 64);
        // Every group before the seed is taken already.
        for (size_t j = seed + 1; j < n; ++j) {
            // The single-bit test against the seed turns most mismatches away before the row
            // comparison. If A matches B and C but B does not match C, B joins A and C is left to
            // seed a later cluster.
            if (assigned[j] || !table.has(j, seed) || !table.holdsAll(j, bits))
                continue;
            assigned[j] = true;
            cluster.push_back(j);
            // Later candidates must match this group as well, so its bit has to be set before the
            // next test.
            bits[j / 64] |= uint64_t(1) << (j % 64);
        }
        // A group without a partner is copied as it is, keeping its id, labels and title.
        if (cluster.size() == 1) {
            result.push_back(*groups[seed]);
            continue;
        }
        std::vector<Conversation> members;
        members.reserve(cluster.size());
        for (const size_t i : cluster)
            members.push_back(*groups[i]);
        result.push_back(mergeCluster(std::move(members), names));
    }
    return result;
}

}  // namespace ostrel::Conversations
