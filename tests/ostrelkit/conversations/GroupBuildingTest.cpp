// One group conversation from the chats found to be one group.

#include "ostrelkit/conversations/Conversations.h"

#include <gtest/gtest.h>

using namespace ostrel;
using Summary = ChatDatabase::GroupConversationSummary;

namespace {

// Whole days from a fixed start; negative values give earlier dates.
Date day(int n)
{
    return Date{1'700'000'000.0 + 86400.0 * n};
}

// Every chat gets 10 messages, so merged counts are easy to predict. Leaving out `guid` yields
// "guid-" and the row id, so a test that wants a chat without one overwrites the field afterwards.
Summary chat(int64_t id, std::vector<int64_t> handles, int lastDay, std::optional<std::string> name = std::nullopt,
             std::optional<std::string> guid = std::nullopt)
{
    Summary s;
    s.chatID = id;
    s.identifier = "chat" + std::to_string(id);
    s.participantHandles = std::move(handles);
    s.lastMessageDate = day(lastDay);
    s.messageCount = 10;
    s.displayName = std::move(name);
    s.guid = guid ? guid : std::optional<std::string>("guid-" + std::to_string(id));
    return s;
}

// Handles 1 to 9 are other people's numbers, 50 the owner's; handle 7 is an e-mail address
// of the person behind handle 3.
struct Book {
    std::map<int64_t, std::string> addresses{{1, "+15550000001"}, {2, "+15550000002"}, {3, "+15550000003"},
                                             {4, "+15550000004"}, {5, "+15550000005"}, {7, "cat@example.com"},
                                             {50, "+15550000050"}};
    // Messages per chat row id and then per handle, as in `counts[1] = {{3, 40}, {7, 3}}`.
    ChatDatabase::ParticipantMessageCounts counts;
    // Full names keyed by address, not by handle id.
    Conversations::Names names;

    // Supplies the lookups `buildGroup` needs as callbacks. They refer to this Book and to locals
    // of this call, so they are valid only until it returns.
    Conversation build(const std::vector<Summary>& members) const
    {
        const Conversations::HandleText identifier = [this](int64_t h) {
            const auto found = addresses.find(h);
            return found != addresses.end() ? found->second : "h" + std::to_string(h);
        };
        // Gives handle 7 the address of handle 3 as its person key, which is what makes the two
        // one participant.
        const Conversations::HandleText person = [&](int64_t h) { return h == 7 ? identifier(3) : identifier(h); };
        const Conversations::HandleTest isOwner = [](int64_t h) { return h == 50; };
        return Conversations::buildGroup(members, identifier, person, isOwner, names, counts);
    }
};

// Keeps the participants' order and marks former members, so one comparison covers order, address
// and membership.
std::vector<std::string> identifiersOf(const Conversation& c)
{
    std::vector<std::string> out;
    for (const Participant& p : c.participants)
        out.push_back(p.identifier + (p.isFormer ? " (former)" : ""));
    return out;
}

}  // namespace

TEST(GroupBuilding, LegacyGroupID)
{
    // Ids are sorted as numbers: as text, 12 would come before 3.
    EXPECT_EQ(Conversations::legacyGroupID(std::set<int64_t>{12, 3, 7}), "group:3,7,12");
    // A list is sorted too, but its duplicates are kept.
    EXPECT_EQ(Conversations::legacyGroupID(std::vector<int64_t>{12, 3, 3}), "group:3,3,12");
    EXPECT_EQ(Conversations::legacyGroupID(std::set<int64_t>{}), "group:");
}

TEST(GroupBuilding, OneChat)
{
    const Book book;
    const Conversation c = book.build({chat(4, {1, 2, 50}, 3, "Hikers")});
    EXPECT_EQ(c.id, "chat:guid-4");
    // The legacy id still includes the owner's handle 50, although the target handles and
    // identifiers below leave it out.
    EXPECT_EQ(c.legacyIDs, (TextSet{"group:1,2,50"}));
    EXPECT_EQ(c.displayName, "Hikers");
    EXPECT_EQ(c.groupName, "Hikers");
    EXPECT_EQ(c.primaryIdentifier, "chat4");
    EXPECT_EQ(c.targetHandles, (std::set<int64_t>{1, 2}));
    EXPECT_EQ(c.ownerHandles, (std::set<int64_t>{50}));
    EXPECT_EQ(c.identifiers, (TextSet{"+15550000001", "+15550000002"}));
    EXPECT_TRUE(c.isGroup);
    EXPECT_FALSE(c.isContact);
    EXPECT_FALSE(c.isNoteToSelf);
    // `chat` sets no first date, and none is made up from the last one.
    EXPECT_EQ(c.firstMessageDate, std::nullopt);
    EXPECT_THROW(book.build({}), std::invalid_argument);
}

TEST(GroupBuilding, SeveralChats)
{
    const Book book;
    Summary older = chat(9, {1, 2}, 1, "Old name", "b-guid");
    older.firstMessageDate = day(-5);
    Summary newer = chat(3, {1, 2, 4}, 8, std::nullopt, "c-guid");
    newer.firstMessageDate = day(-2);
    const Conversation c = book.build({older, newer});
    // The smallest key wins whichever chat is newer; the newer chat gives the dates and
    // primary identifier, the older one the name it alone has.
    EXPECT_EQ(c.id, "chat:b-guid");
    EXPECT_EQ(c.chatGUIDs, (TextSet{"b-guid", "c-guid"}));
    EXPECT_EQ(c.chatIDs, (std::set<int64_t>{3, 9}));
    EXPECT_EQ(c.primaryIdentifier, "chat3");
    EXPECT_EQ(c.lastMessageDate, day(8));
    // The earliest of the first dates, day -5 against day -2, even though the newer chat supplies
    // most other values. The message count is the sum, 10 + 10.
    EXPECT_EQ(c.firstMessageDate, day(-5));
    EXPECT_EQ(c.messageCount, 20);
    EXPECT_EQ(c.groupName, "Old name");
    EXPECT_EQ(c.displayName, "Old name");
    // One legacy id per chat, each from that chat's own member list, rather than one from the
    // merged members.
    EXPECT_EQ(c.legacyIDs, (TextSet{"group:1,2", "group:1,2,4"}));

    // A chat without a guid competes with its "rowid:" key; equal dates go to the larger row id.
    Summary bare = chat(5, {1, 2}, 8);
    // The empty GUID gives the key "rowid:5", which sorts before "zz". Both chats end on day 8, so
    // row id 5 beats 2, and with no identifier of its own that chat yields "group5".
    bare.guid = "";
    bare.identifier = std::nullopt;
    const Conversation d = book.build({chat(2, {1, 2}, 8, std::nullopt, "zz"), bare});
    EXPECT_EQ(d.id, "chat:rowid:5");
    EXPECT_EQ(d.primaryIdentifier, "group5");
}

TEST(GroupBuilding, ComposedNamesFormerMembersAndOrder)
{
    Book book;
    // Handle 5 only wrote in the chat and is in no member list now.
    book.counts[1] = {{1, 2}, {2, 9}, {4, 2}, {5, 30}};
    const Conversation c = book.build({chat(1, {4, 2, 1, 50}, 1)});
    // Current members come by message count: handle 2 with 9, then handles 1 and 4 with 2 each,
    // ordered by identifier. Handle 5 wrote the most, 30, but former members follow the current
    // ones.
    EXPECT_EQ(identifiersOf(c), (std::vector<std::string>{"+15550000002", "+15550000001", "+15550000004",
                                                          "+15550000005 (former)"}));
    // The composed name does not use the order by message count, and it leaves the former member
    // out.
    EXPECT_EQ(c.displayName, "+15550000001, +15550000002, +15550000004");
    // A former member's handle still belongs to the targets, while the legacy id below keeps to
    // the present member list.
    EXPECT_EQ(c.targetHandles, (std::set<int64_t>{1, 2, 4, 5}));
    EXPECT_TRUE(c.identifiers.contains("+15550000005"));
    EXPECT_EQ(c.legacyIDs, (TextSet{"group:1,2,4,50"}));
    for (const Participant& p : c.participants)
        EXPECT_EQ(p.label, std::nullopt) << "no names, no labels";

    // Only the owner, or nobody: the primary identifier names the group.
    EXPECT_EQ(book.build({chat(6, {50}, 1)}).displayName, "chat6");
    // With neither members nor an identifier, the name falls back to "group" and the row id.
    Summary empty = chat(7, {}, 1);
    empty.identifier = std::nullopt;
    const Conversation nobody = book.build({empty});
    EXPECT_TRUE(nobody.participants.empty());
    EXPECT_EQ(nobody.displayName, "group7");
}

// In all cases the busier handle 3 stays the participant's handle and person key, while the names
// decide the identifier. When just the e-mail address has a name, that address is shown although
// it wrote less. The label is the first name, "Cat" from "Cat Ng". If names exist but none fits
// this person, it is the formatted number, and with no names at all there is no label.
TEST(GroupBuilding, OnePersonOnTwoHandles)
{
    // Handle 3 (a number) wrote 40 messages, handle 7 (an e-mail address) 3: one person.
    const struct {
        Conversations::Names names;
        std::string identifier;
        std::optional<std::string> label;
    } cases[] = {
        {{}, "+15550000003", std::nullopt},
        {{{"+15550000003", "Cat Ng"}, {"cat@example.com", "Cat Ng"}}, "+15550000003", "Cat"},
        {{{"cat@example.com", "Cat Ng"}}, "cat@example.com", "Cat"},
        {{{"+15550000001", "Ann Lee"}}, "+15550000003", "(555) 000-0003"},
    };
    for (const auto& c : cases) {
        Book book;
        book.names = c.names;
        book.counts[1] = {{3, 40}, {7, 3}};
        const Conversation g = book.build({chat(1, {3, 7}, 1)});
        ASSERT_EQ(g.participants.size(), 1u);
        const Participant& p = g.participants.front();
        EXPECT_EQ(p.handleID, 3);
        EXPECT_EQ(p.handleIDs, (std::set<int64_t>{3, 7}));
        EXPECT_EQ(p.personKey, "+15550000003");
        EXPECT_EQ(p.identifier, c.identifier);
        EXPECT_EQ(p.label, c.label);
    }
}

// No counts are set, so both members tie at zero and the address decides: amy, handle 2, comes
// before zed, handle 1, against the order of the handles.
TEST(GroupBuilding, EqualVolumesByIdentifierThenLabels)
{
    Book book;
    book.addresses[1] = "zed@example.com";
    book.addresses[2] = "amy@example.com";
    book.names = {{"zed@example.com", "Zed Park"}, {"amy@example.com", "Amy Park"}};
    const Conversation c = book.build({chat(1, {1, 2}, 1)});
    EXPECT_EQ(identifiersOf(c), (std::vector<std::string>{"amy@example.com", "zed@example.com"}));
    EXPECT_EQ(c.participants[0].label, "Amy");
    EXPECT_EQ(c.participants[1].label, "Zed");
}
