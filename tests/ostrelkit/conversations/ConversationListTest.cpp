// The conversation list: one conversation per person, owner addresses, person keys,
// list order, and the whole assembly from a database.

#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"
#include "support/FakeEnvironment.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>


using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::sample::storedSeconds;
using ostrel::test::TempDir;
using ListSummary = ChatDatabase::ConversationSummary;

namespace {

// Builds the row that a one-to-one chat contributes to Conversations::group. last is the raw value
// of the Date, so small numbers are enough to set the order.
ListSummary oneToOne(int64_t chat, std::optional<std::string> identifier, int64_t handle, double last, int64_t count,
                 std::optional<std::string> guid = std::nullopt)
{
    ListSummary s;
    s.chatID = chat;
    s.identifier = std::move(identifier);
    s.handleID = handle;
    s.lastMessageDate = Date{last};
    s.messageCount = count;
    // Tests whether a guid was passed, not whether it has text: an explicit "" stays empty, and a
    // missing one becomes "guid-" and the chat number.
    s.guid = guid ? guid : std::optional<std::string>("guid-" + std::to_string(chat));
    return s;
}

// Returns a reference into the given vector, so use it while that vector lives. A missing id
// throws and fails the test with the id in the message.
const Conversation& only(const std::vector<Conversation>& conversations, std::string_view id)
{
    for (const Conversation& c : conversations)
        if (c.id == id)
            return c;
    throw std::runtime_error("no conversation " + std::string(id));
}

}  // namespace

TEST(ConversationList, OneToOneChatsMergePerPerson)
{
    const std::vector<ListSummary> summaries{
        // Ann over SMS and iMessage, her number written two ways; the iMessage chat is newer.
        oneToOne(1, "+1 (555) 000-0001", 11, 100, 2),
        oneToOne(2, "+15550000001", 12, 200, 3),
        // Bob's number and address are one contact card.
        oneToOne(3, "+15550000002", 13, 50, 1),
        oneToOne(4, "Bob@Example.com", 14, 60, 1),
        // A chat whose handle has no text, and one without a guid.
        oneToOne(5, std::nullopt, 15, 10, 1),
        oneToOne(6, "cy@example.com", 16, 5, 1, ""),
        // Two chats with an empty identifier are two people, not one.
        oneToOne(7, "", 17, 3, 1),
        oneToOne(8, "", 18, 2, 1),
    };
    const Conversations::Names names{{"+15550000002", "Bob Stone"}, {"bob@example.com", "Bob Stone"}};
    const Conversations::ContactIDs cards{{"+15550000002", "card-bob"}, {"bob@example.com", "card-bob"}};
    // Handle 21 belongs to Ann's number but appears in no summary; it must still reach her
    // targetHandles.
    const std::map<std::string, std::set<int64_t>> handles{{"+15550000001", {11, 12, 21}}};
    const auto list = Conversations::group(summaries, names, cards, handles, {}, "US");
    // Eight chats make six conversations: 1 and 2 merge by normalized number, 3 and 4 by contact
    // card.
    ASSERT_EQ(list.size(), 6u);

    const Conversation& ann = list[0];
    // The id is taken from chat 1 although chat 2 is newer, while the date comes from chat 2 and
    // the count is the sum, 2 + 3.
    EXPECT_EQ(ann.id, "chat:guid-1");
    EXPECT_EQ(ann.chatIDs, (std::set<int64_t>{1, 2}));
    EXPECT_EQ(ann.chatGUIDs, (TextSet{"guid-1", "guid-2"}));
    EXPECT_EQ(ann.messageCount, 5);
    EXPECT_EQ(ann.lastMessageDate, Date{200});
    EXPECT_EQ(ann.primaryIdentifier, "+15550000001");
    EXPECT_EQ(ann.displayName, "+15550000001");
    EXPECT_EQ(ann.identifiers, (TextSet{"+15550000001"}));
    EXPECT_EQ(ann.targetHandles, (std::set<int64_t>{11, 12, 21}));
    EXPECT_FALSE(ann.isContact);
    EXPECT_FALSE(ann.isGroup);

    const Conversation& bob = list[1];
    EXPECT_EQ(bob.chatIDs, (std::set<int64_t>{3, 4}));
    EXPECT_EQ(bob.displayName, "Bob Stone");
    EXPECT_TRUE(bob.isContact);
    // Comes from chat 4, the later of Bob's two chats (60 against 50).
    EXPECT_EQ(bob.primaryIdentifier, "bob@example.com");
    // Holds both normalized handles as well as the display name.
    EXPECT_EQ(bob.legacyIDs, (TextSet{"+15550000002", "Bob Stone", "bob@example.com"}));

    // A handle without text is keyed by "h" and its row id, which also keeps chats 7 and 8 apart
    // below.
    EXPECT_EQ(list[2].identifiers, (TextSet{"h15"}));
    EXPECT_EQ(list[2].displayName, "h15");
    // An empty guid cannot identify the chat, so the id is built from the chat's row id instead.
    EXPECT_EQ(list[3].id, "chat:rowid:6");
    EXPECT_EQ(list[4].identifiers, (TextSet{"h17"}));
    EXPECT_EQ(list[5].identifiers, (TextSet{"h18"}));
    for (const Conversation& c : list) {
        EXPECT_TRUE(c.participants.empty());
        EXPECT_EQ(c.groupName, std::nullopt);
        EXPECT_EQ(c.firstMessageDate, std::nullopt);
        EXPECT_TRUE(c.ownerHandles.empty());
    }
}

// A conversation is a note to self when its identifiers belong to the owner and to nobody else.
// Chats 3 and 4 merge through the "mixed" card and bring in +15550000009, which is not the
// owner's; chat 1 has the owner's number alone.
TEST(ConversationList, NoteToSelfAndListOrderTies)
{
    const std::vector<ListSummary> summaries{
        oneToOne(1, "+14155550100", 1, 7, 1, "b"),
        oneToOne(2, "friend@example.com", 2, 7, 1, "a"),
        // The owner's number and a friend's on one card: no longer a chat with oneself.
        oneToOne(3, "me@example.com", 3, 9, 1, "c"),
        oneToOne(4, "+15550000009", 4, 9, 1, "d"),
    };
    const Conversations::ContactIDs cards{{"me@example.com", "mixed"}, {"+15550000009", "mixed"}};
    const auto list =
        Conversations::group(summaries, {}, cards, {}, TextSet{"+14155550100", "me@example.com"}, "US");
    // Four chats give three conversations. The merged one is dated 9 and comes first; the other
    // two share date 7 and are ordered by id.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "chat:c");
    EXPECT_FALSE(list[0].isNoteToSelf);
    EXPECT_EQ(list[1].id, "chat:a") << "equal dates go by id";
    EXPECT_FALSE(list[1].isNoteToSelf);
    EXPECT_EQ(list[2].id, "chat:b");
    EXPECT_TRUE(list[2].isNoteToSelf);
}

TEST(ConversationList, OwnerAddressesNeedTwoChats)
{
    EXPECT_EQ(Conversations::ownerAddresses({{"Me@Example.com", "me@example.com"}, {"+1 415 555 0100"},
                                             {"(415) 555-0100", "once@example.com"}, {}},
                                            "US"),
              (TextSet{"+14155550100"}));
}

// Handles are joined into clusters by equal normalized label, shared contact card or shared person
// id, and links carry over. In the first row 2 and 3 are one number, 3 and 4 share a card, and 1
// and 4 share P, so the four get one key. That key is the label that sorts first: "+" comes before
// letters, and amy before zed. A handle without text takes "h" and its id, and if the whole
// cluster has no label, its members keep separate keys.
TEST(ConversationList, PersonKeys)
{
    const struct {
        const char* what;
        std::map<int64_t, std::string> labels;
        std::map<int64_t, std::string> personCentricIDs;
        Conversations::ContactIDs cards;
        std::map<int64_t, std::string> keys;
    } cases[] = {
        {"label, card and person id chained",
         {{1, "zed@x.com"}, {2, "+1 555 000 0001"}, {3, "+15550000001"}, {4, "Ann@X.com"}, {5, ""}},
         {{1, "P"}, {4, "P"}},
         {{"+15550000001", "card"}, {"ann@x.com", "card"}},
         {{1, "+15550000001"}, {2, "+15550000001"}, {3, "+15550000001"}, {4, "+15550000001"}, {5, "h5"}}},
        {"person id alone", {{7, "zed@x.com"}, {8, "amy@x.com"}}, {{7, "Q"}, {8, "Q"}}, {},
         {{7, "amy@x.com"}, {8, "amy@x.com"}}},
        {"no label in the cluster", {{9, ""}, {10, ""}}, {{9, "R"}, {10, "R"}}, {}, {{9, "h9"}, {10, "h10"}}},
        {"unrelated", {{1, "a@x.com"}, {2, "b@x.com"}}, {}, {}, {{1, "a@x.com"}, {2, "b@x.com"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conversations::personKeys(c.labels, c.personCentricIDs, c.cards, "US"), c.keys) << c.what;
}

// Takes no region: a number without "+" gets the code 1, after a leading 1 or 0 is dropped.
// "555-012", with six digits, stays as written. Arabic-Indic digits are kept as they are, where
// normalizePhone turns them into ASCII, so the two functions are not interchangeable.
TEST(ConversationList, LegacyHandleKey)
{
    const struct {
        std::string raw, key;
    } cases[] = {
        {"555-012", "555-012"},
        {"+44 7700 900123", "+447700900123"},
        {"1 415 555 0100", "+14155550100"},
        {"(415) 555-0100", "+14155550100"},
        {"0 415 555 0100", "+14155550100"},
        {"Ann@Example.COM", "ann@example.com"},
        {"\u0664\u0661\u0665\u0665\u0665\u0660\u0661\u0660\u0660\u0661", "+1\u0664\u0661\u0665\u0665\u0665\u0660"
                                                                          "\u0661\u0660\u0660\u0661"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conversations::legacyHandleKey(c.raw), c.key) << c.raw;
}

namespace {

// Ann writes from a number and an address linked by a person id; Bob from a number. The
// owner sends from "+14155550100" in two chats and from "me@example.com" in one.
struct SmallHome {
    // Must come before path, whose initializer uses it.
    TempDir dir;
    std::filesystem::path path = dir / "chat.db";
    int64_t annPhone = 0, annMail = 0, bob = 0, self = 0;
    int64_t chatAnn = 0, chatBob = 0, chatSelf = 0, groupA = 0, groupB = 0;

    SmallHome()
    {
        // Local to the constructor, so the fixture is gone before a test opens the database
        // through ChatDatabase.
        Fixture f(path);
        annPhone = f.addHandle({.id = "+15550000001", .personCentricId = "ann"});
        annMail = f.addHandle({.id = "ann@example.com", .personCentricId = "ann"});
        bob = f.addHandle({.id = "+15550000002"});
        self = f.addHandle({.id = "+14155550100"});
        chatAnn = f.addChat({.guid = "one-ann", .chatIdentifier = "+15550000001"}, {annPhone});
        f.addMessage({.text = "hi", .date = storedSeconds(2024, 1, 1), .handleId = annPhone}, {chatAnn});
        f.addMessage({.text = "yo", .date = storedSeconds(2024, 1, 2), .isFromMe = true,
                      .destinationCallerId = "me@example.com"},
                     {chatAnn});
        chatBob = f.addChat({.guid = "one-bob", .chatIdentifier = "+15550000002"}, {bob});
        f.addMessage({.text = "x", .date = storedSeconds(2024, 1, 2), .isFromMe = true,
                      .destinationCallerId = "+14155550100"},
                     {chatBob});
        chatSelf = f.addChat({.guid = "one-self", .chatIdentifier = "+1 (415) 555-0100"}, {self});
        // The second chat sent from +14155550100, after Bob's. That makes it an owner address, and
        // this chat, whose identifier is the same number, a note to self. With another sender here
        // the chat would lose that mark.
        f.addMessage({.text = "note", .date = storedSeconds(2023, 5, 5), .isFromMe = true,
                      .destinationCallerId = "+14155550100"},
                     {chatSelf});
        // One group on two chats: Ann by number in one, by address in the other.
        groupA = f.addChat({.guid = "grp-a", .style = 43, .chatIdentifier = "chatA"}, {annPhone, bob});
        f.addMessage({.text = "g", .date = storedSeconds(2022, 1, 1), .handleId = annPhone}, {groupA});
        // annMail and annPhone share the person id "ann", so both chats have the same two members
        // and can be stitched as one group.
        groupB = f.addChat({.guid = "grp-b", .style = 43, .chatIdentifier = "chatB"}, {annMail, bob});
        f.addMessage({.text = "g", .date = storedSeconds(2022, 2, 1), .handleId = bob}, {groupB});
    }
};

// Opens the database anew for each call. contacts holds names given outright; without them,
// resolving decides whether they are looked up through environment. The default environment is a
// temporary that lives until the call's full expression ends, so nothing returned may refer to it.
std::vector<Conversation> listOf(const SmallHome& home, bool resolving,
                                 const std::optional<Conversations::Names>& contacts,
                                 const Environment& environment = ostrel::test::FakeEnvironment())
{
    ChatDatabase db(home.path);
    return Conversations::list(db, resolving, contacts, std::nullopt, {}, GroupStitch::exact, "US", environment);
}

}  // namespace

TEST(ConversationList, WholeListFromADatabase)
{
    const SmallHome home;
    // No names are given and none looked up, so what merges here does so by person id alone.
    const auto list = listOf(home, false, std::nullopt);
    std::vector<std::string> ids;
    for (const Conversation& c : list)
        ids.push_back(c.id);
    // Ann and Bob tie on their last date; the note to self and the group come later.
    EXPECT_EQ(ids, (std::vector<std::string>{"chat:one-ann", "chat:one-bob", "chat:one-self", "chat:grp-a"}));

    const Conversation& self = only(list, "chat:one-self");
    EXPECT_TRUE(self.isNoteToSelf);
    EXPECT_EQ(self.targetHandles, (std::set<int64_t>{home.self}));
    EXPECT_FALSE(only(list, "chat:one-ann").isNoteToSelf);

    const Conversation& group = only(list, "chat:grp-a");
    // The two chats list Ann under different handles and still form one conversation, under the
    // guid of the earlier chat.
    EXPECT_EQ(group.chatIDs, (std::set<int64_t>{home.groupA, home.groupB}));
    ASSERT_EQ(group.participants.size(), 2u);
    const Participant& ann = group.participants[0];
    // Of Ann's two labels the number is her key because "+" sorts before "a".
    EXPECT_EQ(ann.personKey, "+15550000001");
    EXPECT_EQ(ann.handleIDs, (std::set<int64_t>{home.annPhone, home.annMail}));
    // Two participants but three identifiers, as both of Ann's handles are kept.
    EXPECT_EQ(group.identifiers, (TextSet{"+15550000001", "+15550000002", "ann@example.com"}));
}

TEST(ConversationList, WhereNamesComeFrom)
{
    const SmallHome home;
    const std::filesystem::path vcf = home.dir / "contacts.vcf";
    ostrel::test::writeFile(vcf, std::string("BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nUID:ann\n"
                                             "TEL:+1 555 000 0001\nEND:VCARD\n"));
    ostrel::test::FakeEnvironment env;
    // Naming the file here makes it the sole source, so no default contacts file or desktop
    // address book can add names.
    env.variables["OSTREL_CONTACTS"] = vcf.string();
    const auto nameOfAnn = [&](bool resolving, const std::optional<Conversations::Names>& contacts) {
        // The list is a temporary, but it lives until the end of this statement, and the lambda
        // returns the name by value, so no reference is left dangling.
        return only(listOf(home, resolving, contacts, env), "chat:one-ann").displayName;
    };
    // In order: names are looked up in the file; not resolving gives none; a given map is used in
    // place of the file even when empty; and a given map works without resolving.
    EXPECT_EQ(nameOfAnn(true, std::nullopt), "Ann Lee");
    EXPECT_EQ(nameOfAnn(false, std::nullopt), "+15550000001");
    EXPECT_EQ(nameOfAnn(true, Conversations::Names{}), "+15550000001");
    EXPECT_EQ(nameOfAnn(false, Conversations::Names{{"+15550000001", "Annie"}}), "Annie");

    // An unreadable contacts file leaves the list without names.
    env.variables["OSTREL_CONTACTS"] = (home.dir / "none.vcf").string();
    // The failure to read contacts does not reach the caller. The list still comes back, with the
    // number standing in for the name.
    EXPECT_EQ(nameOfAnn(true, std::nullopt), "+15550000001");
}

TEST(ConversationList, ListFromAFileRefusesAnUnsupportedSchema)
{
    TempDir dir;
    {
        // The inner block ends the fixture's life before the file is opened again below.
        Fixture f(dir / "old.db");
        f.exec("DROP TABLE chat_handle_join");
    }
    // This overload takes the path and opens the database itself, so the schema is checked on the
    // way in and a missing join table is reported before any list is built.
    EXPECT_THROW(Conversations::list(dir / "old.db", false), UnsupportedSchemaError);
    const SmallHome home;
    // The counterpart with the table in place: the same four conversations as in the whole-list
    // test.
    EXPECT_EQ(Conversations::list(home.path, false).size(), 4u);
}
