/*
 * Checks the plain conversation values and the text keys that identify them, without opening a
 * database. Participants go through `Participant::member`, which fills in what the caller left
 * out, and `groupOf` wraps them in a conversation whose other fields are fixed, so two results
 * differ just by participants, chat GUIDs and the id made from those GUIDs. The last test follows
 * the key path: a chat yields its GUID or a row id key, and the smallest key of a set becomes the
 * conversation id.
 */
#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/conversations/GroupStitch.h"
#include "ostrelkit/conversations/Participant.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

Conversation groupOf(std::vector<Participant> participants, TextSet chatGUIDs)
{
    // Has to come before `chatGUIDs` is moved into the result, because the id is computed from its
    // contents.
    std::string id = Conversations::conversationID(chatGUIDs);
    return {.id = std::move(id),
            .legacyIDs = {"legacy"},
            .chatGUIDs = std::move(chatGUIDs),
            .displayName = "Climbing",
            .chatIDs = {3, 4},
            .targetHandles = {7, 8},
            .identifiers = {"+15550001", "x@example.com"},
            .lastMessageDate = Date{1'700'000'000},
            .messageCount = 12,
            .primaryIdentifier = "+15550001",
            .isGroup = true,
            .participants = std::move(participants),
            .groupName = "Climbing",
            .firstMessageDate = Date{1'600'000'000},
            .ownerHandles = {9}};
}

}  // namespace

TEST(Participant, HandleJoinsItsSetAndIdentifierIsPersonKey)
{
    // With no set and no person key given, the set becomes {7} and the key falls back to the
    // identifier "x".
    const Participant alone = Participant::member({.handleID = 7, .identifier = "x"});
    EXPECT_EQ(alone.handleIDs, (std::set<int64_t>{7}));
    EXPECT_EQ(alone.personKey, "x");
    EXPECT_EQ(alone, Participant::member({.handleID = 7, .identifier = "x", .handleIDs = {7}}));

    const Participant built = Participant::member({.handleID = 7,
                                                   .identifier = "x",
                                                   .label = "Ann",
                                                   .handleIDs = {8},
                                                   .personKey = "person-1",
                                                   .isFormer = true});
    // Handle 7 is missing from the given set {8} and is added to it, not put in its place.
    EXPECT_EQ(built.handleIDs, (std::set<int64_t>{7, 8}));
    EXPECT_EQ(built.personKey, "person-1");
    // Without an explicit key this one falls back to "x" instead of "person-1"; all else is equal.
    EXPECT_NE(built,
              Participant::member({.handleID = 7,
                                   .identifier = "x",
                                   .label = "Ann",
                                   .handleIDs = {8},
                                   .isFormer = true}));  // the person key differs
}

TEST(Conversation, EqualityComparesSetsAsSetsAndParticipantsInOrder)
{
    const Participant a = Participant::member({.handleID = 1, .identifier = "a", .label = "A"});
    const Participant b = Participant::member({.handleID = 2, .identifier = "b", .label = "B", .isFormer = true});
    EXPECT_EQ(groupOf({a, b}, {"g1", "g2"}), groupOf({a, b}, {"g2", "g1"}));
    // Participants are a list whose order carries meaning, so swapping two of them makes a
    // different conversation.
    EXPECT_NE(groupOf({a, b}, {"g1"}), groupOf({b, a}, {"g1"}));
    // Canonically equal texts are the same member of a text set.
    EXPECT_EQ(groupOf({a}, {"cafe\xCC\x81"}), groupOf({a}, {"caf\xC3\xA9"}));
    EXPECT_NE(GroupStitch::exact, GroupStitch::fuzzy);
}

TEST(Conversations, ChatKeysAndIds)
{
    EXPECT_EQ(Conversations::chatKey("iMessage;-;+1555", 5), "iMessage;-;+1555");
    // An empty GUID counts as a missing one, and the row id supplies the key.
    EXPECT_EQ(Conversations::chatKey("", 5), "rowid:5");
    EXPECT_EQ(Conversations::chatKey(std::nullopt, 42), "rowid:42");
    EXPECT_EQ(Conversations::conversationID({Conversations::chatKey("", 5)}), "chat:rowid:5");
    // "a" sorts before "b" and "rowid:3", so it alone forms the id. An empty set leaves the bare
    // prefix.
    EXPECT_EQ(Conversations::conversationID({"b", "rowid:3", "a"}), "chat:a");
    EXPECT_EQ(Conversations::conversationID({}), "chat:");
}
