// Groups continued in a new chat after a change of members, stitched into one.

#include "ostrelkit/conversations/Conversations.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

constexpr double daySeconds = 86400;

// A group whose current members are `people` (person keys p1, p2, …) and whose former
// members are `former`, active from `first` to `last` (in days; no first date when
// negative).
Conversation groupOf(std::string guid, std::vector<int> people, double first, double last,
                     std::optional<std::string> name = std::nullopt, std::vector<int> former = {})
{
    std::vector<Participant> participants;
    std::set<int64_t> targets;
    for (const auto& [keys, isFormer] : {std::pair{people, false}, std::pair{former, true}})
        for (const int p : keys) {
            const std::string key = "p" + std::to_string(p);
            participants.push_back(Participant::member(
                {.handleID = p, .identifier = key, .handleIDs = {p}, .personKey = key, .isFormer = isFormer}));
            targets.insert(p);
        }
    return {.id = "chat:" + guid,
            .legacyIDs = {"legacy-" + guid},
            .chatGUIDs = {guid},
            .displayName = name.value_or("x"),
            .chatIDs = {static_cast<int64_t>(guid.size()) * 100 + guid[0]},
            .targetHandles = targets,
            .lastMessageDate = Date{last * daySeconds},
            .messageCount = 10,
            .primaryIdentifier = "primary-" + guid,
            .isGroup = true,
            .participants = participants,
            .groupName = name,
            .firstMessageDate = first < 0 ? std::nullopt : std::optional<Date>(Date{first * daySeconds}),
            .ownerHandles = {99}};
}

std::vector<int> range(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

}  // namespace

TEST(GroupStitching, PairMatches)
{
    const struct {
        const char* what;
        Conversation a, b;
        bool matches;
    } cases[] = {
        {"same three people, restarted two days later", groupOf("a", {1, 2, 3}, 0, 10), groupOf("b", {1, 2, 3}, 12, 20),
         true},
        {"three inside four", groupOf("a", {1, 2, 3}, 0, 10), groupOf("b", {1, 2, 3, 4}, 12, 20), true},
        {"three inside seven", groupOf("a", {1, 2, 3}, 0, 10), groupOf("b", range(1, 7), 12, 20), false},
        {"five and five sharing four", groupOf("a", range(1, 5), 0, 10), groupOf("b", range(2, 6), 12, 20), false},
        {"nine and nine sharing eight, one name", groupOf("a", range(1, 9), 0, 10, "Band"),
         groupOf("b", range(2, 10), 12, 20, " band"), true},
        {"nine and nine sharing eight, one unnamed", groupOf("a", range(1, 9), 0, 10, "Band"),
         groupOf("b", range(2, 10), 12, 20), false},
        {"two people", groupOf("a", {1, 2}, 0, 10), groupOf("b", {1, 2}, 12, 20), false},
        {"two people after former members are left out", groupOf("a", {1, 2}, 0, 10, std::nullopt, {3}),
         groupOf("b", {1, 2, 3}, 12, 20), false},
        {"different names", groupOf("a", {1, 2, 3}, 0, 10, "Work"), groupOf("b", {1, 2, 3}, 12, 20, "Play"), false},
        {"names differing in case and spaces", groupOf("a", {1, 2, 3}, 0, 10, "Book  Club"),
         groupOf("b", {1, 2, 3}, 12, 20, " book club "), true},
        {"active side by side for a week", groupOf("a", {1, 2, 3}, 0, 10), groupOf("b", {1, 2, 3}, 3, 20), false},
        {"a few hours of overlap at the changeover", groupOf("a", {1, 2, 3}, 0, 10), groupOf("b", {1, 2, 3}, 9.8, 20),
         true},
        {"wholly inside the other within a day", groupOf("a", {1, 2, 3}, 0, 10), groupOf("b", {1, 2, 3}, 5, 5.5),
         false},
        {"no first date is never active together", groupOf("a", {1, 2, 3}, -1, 10), groupOf("b", {1, 2, 3}, 3, 20),
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Conversations::fuzzyPairMatches(c.a, c.b), c.matches) << c.what;
        EXPECT_EQ(Conversations::fuzzyPairMatches(c.b, c.a), c.matches) << c.what << " (swapped)";
    }
}

TEST(GroupStitching, RosterKeys)
{
    EXPECT_EQ(Conversations::rosterKeys(groupOf("a", {1, 2}, 0, 1, std::nullopt, {3})), (TextSet{"p1", "p2"}));
    const Conversation bare{.id = "chat:x",
                            .chatGUIDs = {"x"},
                            .displayName = "x",
                            .chatIDs = {1},
                            .targetHandles = {4, 12},
                            .messageCount = 1,
                            .primaryIdentifier = "x",
                            .isGroup = true};
    EXPECT_EQ(Conversations::rosterKeys(bare), (TextSet{"h12", "h4"}));
}

TEST(GroupStitching, FewerThanTwoGroupsComeBackUnchanged)
{
    const Conversation single{.id = "chat:s",
                              .chatGUIDs = {"s"},
                              .displayName = "Sam",
                              .chatIDs = {1},
                              .targetHandles = {1},
                              .identifiers = {"+1"},
                              .lastMessageDate = Date{5},
                              .messageCount = 1,
                              .primaryIdentifier = "+1"};
    const std::vector<Conversation> input{groupOf("a", {1, 2, 3}, 0, 10), single};
    EXPECT_EQ(Conversations::fuzzyMerge(input, {}), input);
    EXPECT_TRUE(Conversations::fuzzyMerge({}, {}).empty());
}

TEST(GroupStitching, GreedyClustersSeededByTheNewest)
{
    // A matches B and B matches C, but A and C were active side by side.
    const Conversation a = groupOf("a", {1, 2, 3}, 50, 60);
    const Conversation b = groupOf("b", {1, 2, 3}, 30, 40);
    const Conversation c = groupOf("c", {1, 2, 3}, 45, 55);
    const Conversation single{.id = "chat:s",
                              .chatGUIDs = {"s"},
                              .displayName = "Sam",
                              .chatIDs = {1},
                              .targetHandles = {1},
                              .identifiers = {"+1"},
                              .lastMessageDate = Date{5},
                              .messageCount = 1,
                              .primaryIdentifier = "+1"};
    const auto merged = Conversations::fuzzyMerge({c, single, b, a}, {});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].id, "chat:s");
    EXPECT_EQ(merged[1].chatGUIDs, (TextSet{"a", "b"}));
    EXPECT_EQ(merged[2], c);
}

TEST(GroupStitching, MergedCluster)
{
    // The newest chat has people 1 to 4 and 5 as a former member; the older one had 1, 2
    // and 4, 6 as a former member, and named the group.
    Conversation older = groupOf("zz", {1, 2, 4}, 0, 10, "Hikers", {6});
    Conversation newer = groupOf("bb", {2, 1, 3, 4}, 12, 20, std::nullopt, {5});
    older.participants[0].handleIDs.insert(41);  // person 1 wrote from another handle before
    const Conversations::Names names{{"p1", "Ann Lee"}, {"p6", "Dee Fox"}};
    const auto merged = Conversations::fuzzyMerge({older, newer}, names);
    ASSERT_EQ(merged.size(), 1u);
    const Conversation& m = merged.front();
    EXPECT_EQ(m.id, "chat:bb");
    EXPECT_EQ(m.chatGUIDs, (TextSet{"bb", "zz"}));
    EXPECT_EQ(m.chatIDs, (std::set<int64_t>{298, 322}));
    EXPECT_EQ(m.messageCount, 20);
    EXPECT_EQ(m.lastMessageDate, Date{20 * daySeconds});
    EXPECT_EQ(m.firstMessageDate, Date{0});
    EXPECT_EQ(m.primaryIdentifier, "primary-bb");
    EXPECT_EQ(m.groupName, "Hikers");
    EXPECT_EQ(m.displayName, "Hikers");
    EXPECT_EQ(m.targetHandles, (std::set<int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m.ownerHandles, (std::set<int64_t>{99}));
    EXPECT_EQ(m.identifiers, (TextSet{"p1", "p2", "p3", "p4", "p5", "p6"}));
    EXPECT_EQ(m.legacyIDs, (TextSet{"group:1,2,3,4,5,6", "legacy-bb", "legacy-zz"}));
    EXPECT_TRUE(m.isGroup);

    std::vector<std::string> roster;
    for (const Participant& p : m.participants)
        roster.push_back(p.personKey + (p.isFormer ? " former " : " ") + p.label.value_or("-"));
    EXPECT_EQ(roster, (std::vector<std::string>{"p2 p2", "p1 Ann", "p3 p3", "p4 p4", "p5 former p5",
                                                 "p6 former Dee"}));
    EXPECT_EQ(m.participants[1].handleIDs, (std::set<int64_t>{1, 41}));
}

TEST(GroupStitching, MergedClusterWithoutNameListsCurrentMembers)
{
    const auto merged =
        Conversations::fuzzyMerge({groupOf("a", {3, 1, 2}, 0, 10), groupOf("b", {1, 2, 3, 4}, 12, 20)}, {});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].displayName, "p1, p2, p3, p4");
    EXPECT_EQ(merged[0].groupName, std::nullopt);
    for (const Participant& p : merged[0].participants)
        EXPECT_EQ(p.label, std::nullopt);
}
