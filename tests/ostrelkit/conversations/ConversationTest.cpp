#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/conversations/GroupStitch.h"
#include "ostrelkit/conversations/Participant.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

Conversation group(std::vector<Participant> participants, TextSet chatGUIDs)
{
    std::string id = Conversations::conversationID(chatGUIDs);
    return Conversation(std::move(id), "Climbing", {3, 4}, {7, 8}, {"+15550001", "x@example.com"},
                        Date{1'700'000'000}, 12, "+15550001", false, true, std::move(participants), "Climbing",
                        {"legacy"}, std::move(chatGUIDs), Date{1'600'000'000}, {9}, false);
}

}  // namespace

TEST(Participant, HandleJoinsItsSetAndIdentifierIsPersonKey)
{
    const Participant alone(7, "x", std::nullopt, {}, false);
    EXPECT_EQ(alone.handleIDs, (std::set<int64_t>{7}));
    EXPECT_EQ(alone.personKey, "x");
    EXPECT_EQ(alone, Participant(7, "x", std::nullopt, {7}, false));

    const Participant built = Participant::withPersonKey(7, "x", "Ann", {8}, "person-1", true);
    EXPECT_EQ(built.handleIDs, (std::set<int64_t>{7, 8}));
    EXPECT_EQ(built.personKey, "person-1");
    EXPECT_NE(built, Participant(7, "x", "Ann", {8}, true));  // the person key differs
}

TEST(Conversation, EqualityComparesSetsAsSetsAndParticipantsInOrder)
{
    const Participant a(1, "a", "A", {}, false);
    const Participant b(2, "b", "B", {}, true);
    EXPECT_EQ(group({a, b}, {"g1", "g2"}), group({a, b}, {"g2", "g1"}));
    EXPECT_NE(group({a, b}, {"g1"}), group({b, a}, {"g1"}));
    // Canonically equal texts are the same member of a text set.
    EXPECT_EQ(group({a}, {"cafe\xCC\x81"}), group({a}, {"caf\xC3\xA9"}));
    EXPECT_NE(GroupStitch::exact, GroupStitch::fuzzy);
}

TEST(Conversations, ChatKeysAndIds)
{
    EXPECT_EQ(Conversations::chatKey("iMessage;-;+1555", 5), "iMessage;-;+1555");
    EXPECT_EQ(Conversations::chatKey("", 5), "rowid:5");
    EXPECT_EQ(Conversations::chatKey(std::nullopt, 42), "rowid:42");
    EXPECT_EQ(Conversations::conversationID({Conversations::chatKey("", 5)}), "chat:rowid:5");
    EXPECT_EQ(Conversations::conversationID({"b", "rowid:3", "a"}), "chat:a");
    EXPECT_EQ(Conversations::conversationID({}), "chat:");
}
