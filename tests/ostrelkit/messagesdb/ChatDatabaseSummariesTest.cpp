/*
 * Checks the conversation summaries, the lookups and the SQL text that ChatDatabase produces. Most
 * tests build a SummaryFixture, which fills one small database with ordinary and odd chats, then
 * open its path with a ChatDatabase and compare the results. Alterations passed to the fixture run
 * after the rows are in, so the same data can be read with columns missing or values spoiled.
 * Because the tests share these rows, a message or chat added to the fixture also changes expected
 * counts and orders elsewhere. The remaining tests use small databases of their own or no database
 * at all.
 */
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::sample::storedNanoseconds;
using ostrel::sample::storedSeconds;
using ostrel::test::TempDir;
using Summary = ChatDatabase::ConversationSummary;
using GroupSummary = ChatDatabase::GroupConversationSummary;

namespace {

// The guid the fixture gives a chat made without one.
std::string guid(int64_t chat)
{
    return "chat-" + std::to_string(chat);
}

Date at(int64_t stored)
{
    // The result is dereferenced unchecked, so pass only stored values that storedDate can turn
    // into a date.
    return *ChatDatabase::storedDate(stored);
}

// Every case of the one-to-one and group summaries in one small database.
struct SummaryFixture {
    // Must stay before path, whose initializer uses it.
    TempDir dir;
    std::filesystem::path path = dir / "chat.db";
    int64_t ann = 0, bob = 0;
    int64_t chatA = 0, chatB = 0, chatReactionsOnly = 0, chatScheduled = 0, chatNoMember = 0;
    int64_t groupNamed = 0, groupUndated = 0, groupNoMembers = 0, groupEventsOnly = 0;

    explicit SummaryFixture(const std::vector<std::string>& alterations = {})
    {
        // Local to the constructor, so it is gone before a test opens the file.
        Fixture f(path);
        ann = f.addHandle({.id = "+15550000001", .personCentricId = "person-ann"});
        // The empty person id must be left out of personCentricIDs, as if it were absent.
        bob = f.addHandle({.id = "bob@example.com", .personCentricId = ""});

        // Two member rows: the smaller handle id is the partner. No chat_identifier.
        chatA = f.addChat({.guid = "iMessage;-;ann", .chatIdentifier = std::nullopt}, {bob, ann});
        // This chat mixes dates stored in seconds and in nanoseconds. The newest real message is
        // "yo", although "again" is inserted after it, so the last date cannot come from row
        // order.
        f.addMessage({.text = "hi", .date = storedSeconds(2020, 1, 1), .handleId = ann}, {chatA});
        f.addMessage({.text = "yo", .date = storedNanoseconds(2021, 6, 1), .isFromMe = true,
                      .destinationCallerId = "me@example.com"}, {chatA});
        f.addMessage({.text = "again", .date = storedNanoseconds(2021, 5, 1), .isFromMe = true,
                      .destinationCallerId = "+15559999999"}, {chatA});
        // Neither a reaction nor a group event counts, not even for the last date.
        f.addMessage({.date = storedNanoseconds(2023, 1, 1), .handleId = ann, .associatedMessageType = 2000},
                     {chatA});
        // With this event and the reaction left out the chat counts 3 messages; once item_type and
        // associated_message_type are dropped it counts 5, and this row gives the last date.
        f.addMessage({.date = storedNanoseconds(2023, 1, 2), .itemType = 1}, {chatA});

        // The member row names a handle with no row: no identifier at all.
        chatB = f.addChat({.chatIdentifier = std::nullopt, .serviceName = "SMS"}, {99});
        f.addMessage({.text = "x", .date = storedNanoseconds(2022, 2, 2), .handleId = 99}, {chatB});

        // Has no real message, so it gets no summary, yet oneToOneChats still lists it.
        chatReactionsOnly = f.addChat({.chatIdentifier = "+15550000002"}, {ann});
        f.addMessage({.date = storedNanoseconds(2022, 1, 1), .associatedMessageType = 2001}, {chatReactionsOnly});
        f.addMessage({.date = storedNanoseconds(2022, 1, 1), .itemType = 2}, {chatReactionsOnly});

        // Scheduled and not sent: the message is counted but gives no date, so the summary falls
        // back to the reference date and sorts last.
        chatScheduled = f.addChat({.chatIdentifier = "+15550000003"}, {ann});
        f.addMessage({.text = "later", .date = storedNanoseconds(2030, 1, 1), .isFromMe = true, .isSent = 0,
                      .scheduleType = 2}, {chatScheduled});

        // Without a member row the join on chat_handle_join finds nothing, so this one-to-one chat
        // never gets a summary.
        chatNoMember = f.addChat({.chatIdentifier = "+15550000004"});
        f.addMessage({.text = "lost", .date = storedNanoseconds(2022, 3, 3)}, {chatNoMember});

        // The empty display name is expected back as no name.
        groupNamed = f.addChat({.style = 43, .chatIdentifier = "chat100", .displayName = "", .groupId = "G-1"});
        // Added out of order, because the summary must list the participants sorted as 2, 5, 9.
        for (int64_t member : {9, 2, 5})
            f.addChatHandle(groupNamed, member);
        f.addMessage({.text = "a", .date = storedSeconds(2019, 1, 1), .handleId = 2}, {groupNamed});
        f.addMessage({.text = "b", .date = storedNanoseconds(2024, 4, 4), .handleId = 5}, {groupNamed});
        // Scheduled and unsent: counts for the first date, not the last.
        f.addMessage({.text = "c", .date = storedSeconds(2018, 1, 1), .isFromMe = true, .isSent = 0,
                      .scheduleType = 2, .destinationCallerId = "me@example.com"}, {groupNamed});
        // The leading space makes this a different string for SQL's DISTINCT. Trimming the pieces
        // afterwards leaves one owner address for the group.
        f.addMessage({.text = "d", .date = storedSeconds(2024, 1, 1), .isFromMe = true,
                      .destinationCallerId = " me@example.com"}, {groupNamed});

        groupUndated = f.addChat({.style = 43, .chatIdentifier = "chat200", .displayName = "Hikers"}, {ann});
        f.addMessage({.text = "?", .date = 0, .handleId = ann}, {groupUndated});
        // 9,300,000,000 lies above the largest value taken as seconds, 9,223,372,036, and below
        // the smallest taken as nanoseconds, 1,000,000,000,000. Like the 0 before it, it gives no
        // date, so the group has 2 messages, no first date and the reference date as its last.
        f.addMessage({.text = "?", .date = 9'300'000'000, .handleId = ann}, {groupUndated});

        // Unlike a one-to-one chat, a group without member rows is still summarized, with an empty
        // participant list.
        groupNoMembers = f.addChat({.style = 43, .chatIdentifier = "chat300"});
        f.addMessage({.text = "e", .date = storedSeconds(2017, 1, 1), .handleId = ann}, {groupNoMembers});

        // Holds only an event, so it appears in the group summaries only when item_type is
        // missing.
        groupEventsOnly = f.addChat({.style = 43, .chatIdentifier = "chat400"}, {ann});
        f.addMessage({.date = storedSeconds(2017, 1, 1), .itemType = 1, .otherHandle = ann}, {groupEventsOnly});

        f.addChatLookup(groupNamed, "chat100");
        f.addChatLookup(groupNamed, "G-1");
        f.addChatLookup(groupNamed, "G-1", "other");  // same text under another domain
        f.addChatLookup(groupNamed, "");
        f.addChatLookup(chatA, "+15550000001");       // not a group: ignored
        // Must come last: the inserts above need the full schema, and an UPDATE needs the rows.
        for (const auto& sql : alterations)
            f.exec(sql);
    }
};

}  // namespace

TEST(ChatDatabaseSummaries, OneToOne)
{
    SummaryFixture fx;
    ChatDatabase db(fx.path);
    // Newest first, with the undated chat at the end. Chat A takes its identifier from Ann's
    // handle, because it has none of its own and her id is the smaller of its two members. Chat B
    // stays without one, as handle 99 has no row.
    const std::vector<Summary> expected{
        {fx.chatB, std::nullopt, "SMS", 99, at(storedNanoseconds(2022, 2, 2)), 1, guid(fx.chatB), {}},
        {fx.chatA, "+15550000001", "iMessage", fx.ann, at(storedNanoseconds(2021, 6, 1)), 3, "iMessage;-;ann",
         {"+15559999999", "me@example.com"}},
        {fx.chatScheduled, "+15550000003", "iMessage", fx.ann, Date::referenceDate(), 1, guid(fx.chatScheduled), {}},
    };
    EXPECT_EQ(db.conversationSummaries(), expected);
    EXPECT_EQ(db.conversationSummaries(db.schemaSnapshot()), expected);
}

TEST(ChatDatabaseSummaries, Groups)
{
    SummaryFixture fx;
    ChatDatabase db(fx.path);
    const auto groups = db.groupConversationSummaries();
    // Stops the test here on a wrong size, since the elements are indexed below.
    ASSERT_EQ(groups.size(), 3u);

    // The last date is that of "b", while the first is that of the unsent scheduled "c". The count
    // of 4 includes both.
    const GroupSummary named{fx.groupNamed, "chat100", "iMessage", std::nullopt, at(storedNanoseconds(2024, 4, 4)),
                             4, {2, 5, 9}, guid(fx.groupNamed), "G-1", at(storedSeconds(2018, 1, 1)), {"me@example.com"}};
    EXPECT_EQ(groups[0], named);
    EXPECT_EQ(groups[1].chatID, fx.groupNoMembers);
    EXPECT_TRUE(groups[1].participantHandles.empty());
    EXPECT_EQ(groups[1].firstMessageDate, at(storedSeconds(2017, 1, 1)));

    const GroupSummary undated{fx.groupUndated, "chat200", "iMessage", "Hikers", Date::referenceDate(), 2,
                               {fx.ann}, guid(fx.groupUndated), std::nullopt, std::nullopt, {}};
    EXPECT_EQ(groups[2], undated);
}

// A date of the wrong kind in chat.db is told by the column it is stored in, which the user
// can find in the database, not by a name of the query's own.
TEST(ChatDatabaseSummaries, ADateOfTheWrongKindNamesTheDatabasesColumn)
{
    struct Case {
        const char* what;
        std::string alteration;
        std::function<void(ChatDatabase&)> read;
    };
    // SQLite keeps both values as they are, and it sorts text and blobs above every number. So
    // 'yesterday' passes the ">= 1000000000000" test of the date expression, wins the MAX over the
    // chat's other dates and reaches the code that reads the column.
    const std::vector<Case> cases{
        {"a one-to-one chat's message", "UPDATE message SET date = 'yesterday' WHERE text = 'hi'",
         [](ChatDatabase& db) { db.conversationSummaries(); }},
        {"a group's message", "UPDATE message SET date = x'0102' WHERE text = 'b'",
         [](ChatDatabase& db) { db.groupConversationSummaries(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SummaryFixture fx({c.alteration});
        ChatDatabase db(fx.path);
        try {
            c.read(db);
            ADD_FAILURE() << "read a date that is not a number";
        } catch (const SqliteError& error) {
            const std::string said = error.what();
            EXPECT_TRUE(said.starts_with("Column \"message.date\" holds ")) << said;
            // The search is case-sensitive: "message.date" does not match, but a query alias such
            // as lastDate would.
            EXPECT_EQ(said.find("Date"), std::string::npos) << said;
        }
    }
}

TEST(ChatDatabaseSummaries, OptionalColumnsMissing)
{
    // All of these columns are optional, so preflight passes and each query has to do without
    // them.
    SummaryFixture fx({"ALTER TABLE message DROP COLUMN schedule_type", "ALTER TABLE message DROP COLUMN is_sent",
                       "ALTER TABLE message DROP COLUMN item_type",
                       "ALTER TABLE message DROP COLUMN associated_message_type",
                       "ALTER TABLE message DROP COLUMN destination_caller_id",
                       "ALTER TABLE chat DROP COLUMN chat_identifier", "ALTER TABLE chat RENAME COLUMN guid TO chat_guid"});
    ChatDatabase db(fx.path);
    ASSERT_NO_THROW(db.preflight());

    // Every message is real, a scheduled one has its date, and no owner addresses exist.
    const auto summaries = db.conversationSummaries();
    // Chats with only reactions or events now count too, which makes four. The chat without a
    // member row is still left out.
    ASSERT_EQ(summaries.size(), 4u);
    EXPECT_EQ(summaries[0].chatID, fx.chatScheduled);
    EXPECT_EQ(summaries[0].lastMessageDate, at(storedNanoseconds(2030, 1, 1)));
    EXPECT_EQ(summaries[1].chatID, fx.chatA);
    EXPECT_EQ(summaries[1].messageCount, 5);
    EXPECT_EQ(summaries[1].lastMessageDate, at(storedNanoseconds(2023, 1, 2)));
    EXPECT_EQ(summaries[1].identifier, "+15550000001");  // from the member handle
    EXPECT_EQ(summaries[1].guid, std::nullopt);
    EXPECT_EQ(summaries[2].chatID, fx.chatB);
    EXPECT_EQ(summaries[3].chatID, fx.chatReactionsOnly);
    for (const auto& summary : summaries)
        EXPECT_TRUE(summary.ownerIdentifiers.empty());

    const auto groups = db.groupConversationSummaries();
    // The group with only an event joins the other three, as its row can no longer be told from a
    // message.
    ASSERT_EQ(groups.size(), 4u);
    for (const auto& group : groups) {
        EXPECT_TRUE(group.ownerIdentifiers.empty());
        EXPECT_EQ(group.identifier, std::nullopt);
    }
    // Still last: its two dates are out of range whichever columns exist.
    EXPECT_EQ(groups.back().chatID, fx.groupUndated);
}

TEST(ChatDatabaseSummaries, NoHandleIdColumn)
{
    // preflight would reject this database, but the summaries can still be read. Only chats that
    // relied on the handle's id for their identifier lose it.
    SummaryFixture fx({"ALTER TABLE handle RENAME COLUMN id TO address"});
    ChatDatabase db(fx.path);
    const auto summaries = db.conversationSummaries();
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(summaries[1].chatID, fx.chatA);
    EXPECT_EQ(summaries[1].identifier, std::nullopt);
    EXPECT_EQ(summaries[2].identifier, "+15550000003");
}

TEST(ChatDatabaseSummaries, Lookups)
{
    SummaryFixture fx;
    ChatDatabase db(fx.path);
    EXPECT_EQ(db.handleLabels(), (ChatDatabase::HandleLabels{{fx.ann, "+15550000001"}, {fx.bob, "bob@example.com"}}));
    EXPECT_EQ(db.personCentricIDs(), (ChatDatabase::PersonCentricIDs{{fx.ann, "person-ann"}}));
    EXPECT_EQ(db.groupChatLinks(), (ChatDatabase::GroupChatLinks{{fx.groupNamed, {"G-1", "chat100"}}}));
    // Messages, handles and chats as plain row counts, with reactions, events and scheduled
    // messages included: 5 + 1 + 2 + 1 + 1 in the one-to-one chats and 4 + 2 + 1 + 1 in the groups
    // make 18. Handles that are only named by member rows do not count.
    EXPECT_EQ(db.counts(), (ChatDatabase::Counts{18, 2, 9}));

    const auto chats = db.oneToOneChats({fx.bob, fx.ann});
    std::vector<int64_t> ids;
    for (const auto& chat : chats)
        ids.push_back(chat.chatID);
    // Chat A comes twice, once for each member asked for, because this query does not reduce a
    // chat to its smallest handle id. Ann's groups are left out.
    EXPECT_EQ(ids, (std::vector<int64_t>{fx.chatA, fx.chatA, fx.chatReactionsOnly, fx.chatScheduled}));
    EXPECT_EQ(chats[2], (ChatDatabase::ChatInfo{fx.chatReactionsOnly, "+15550000002", "iMessage", fx.ann}));
    EXPECT_TRUE(db.oneToOneChats({}).empty());
    EXPECT_TRUE(db.oneToOneChats({12345}).empty());
}

TEST(ChatDatabaseSummaries, LookupsWithoutTheirColumns)
{
    SummaryFixture fx({"ALTER TABLE handle DROP COLUMN person_centric_id", "ALTER TABLE chat_lookup RENAME COLUMN identifier TO ident"});
    ChatDatabase db(fx.path);
    // A missing column gives an empty result here, not an SQL error.
    EXPECT_TRUE(db.personCentricIDs().empty());
    EXPECT_TRUE(db.groupChatLinks().empty());
    EXPECT_TRUE(db.groupChatLinks(db.schemaSnapshot()).empty());
}

TEST(ChatDatabaseSummaries, HandleLabelsKeepEmptyAndSkipNull)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    // The table is rebuilt with an id column that accepts NULL, so that row 1 can have none.
    f.exec("CREATE TABLE h2 AS SELECT * FROM handle; DROP TABLE handle;"
           "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY, id TEXT, service TEXT, person_centric_id TEXT);"
           "INSERT INTO handle VALUES (1, NULL, 'SMS', NULL), (2, '', 'SMS', ''), (3, 'x', 'SMS', 'p')");
    ChatDatabase db(f.path());
    // An empty label is kept while an empty person id is dropped just like NULL.
    EXPECT_EQ(db.handleLabels(), (ChatDatabase::HandleLabels{{2, ""}, {3, "x"}}));
    EXPECT_EQ(db.personCentricIDs(), (ChatDatabase::PersonCentricIDs{{3, "p"}}));
}

TEST(ChatDatabaseSummaries, ParticipantMessageCounts)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    const int64_t group = f.addChat({.style = 43}, {4});
    for (int i = 0; i < 3; ++i)
        f.addMessage({.text = "hi", .date = i + 1, .handleId = 4}, {group});
    // Own messages outnumber the others, so counting them for any participant would show at once.
    for (int i = 0; i < 10; ++i)
        f.addMessage({.text = "me", .date = i + 1, .isFromMe = true}, {group});
    f.addMessage({.date = 20, .isFromMe = true, .itemType = 1, .otherHandle = 6}, {group});  // handle 6 added
    f.addMessage({.text = "?", .date = 21, .handleId = 0}, {group});                         // no sender
    f.addMessage({.date = 22, .handleId = 4, .associatedMessageType = 2000}, {group});       // a reaction
    const int64_t pair = f.addChat({.style = 45}, {4});
    f.addMessage({.text = "1:1", .date = 1, .handleId = 4}, {pair});
    ChatDatabase db(f.path());
    // Handle 4 has 3 messages, without the reaction and the one in the pair chat. Handle 6 is
    // known only from the event that names it, so it is listed with 0.
    EXPECT_EQ(db.groupParticipantMessageCounts(),
              (ChatDatabase::ParticipantMessageCounts{{group, {{4, 3}, {6, 0}}}}));
}

TEST(ChatDatabaseSummaries, SplitAddresses)
{
    struct Case {
        std::optional<std::string> joined;
        std::vector<std::string> addresses;
    };
    // Pieces are split at commas, trimmed, and dropped if nothing is left. Of two canonically
    // equal spellings the first one stays.
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {"a@x.com,+15550001111", {"+15550001111", "a@x.com"}},
        {"a@x.com,,b@x.com", {"a@x.com", "b@x.com"}},
        {"a@x.com, ,b@x.com,", {"a@x.com", "b@x.com"}},
        {"a@x.com, b@x.com", {"a@x.com", "b@x.com"}},
        {"\t\u00A0A@X.com\u2003,a@x.com", {"A@X.com", "a@x.com"}},  // case kept, Unicode spaces trimmed
        {"a@x.com\n", {"a@x.com\n"}},                            // a line feed is not trimmed
        {"caf\u00e9,cafe\u0301", {"caf\u00e9"}},                     // canonically equal: one element
    };
    for (const auto& c : cases) {
        const TextSet got = ChatDatabase::splitAddresses(c.joined);
        // Copied into a vector so that order and exact bytes are compared; the set itself treats
        // some different spellings as equal.
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.addresses) << c.joined.value_or("NULL");
    }
}

TEST(ChatDatabaseSummaries, SqlBuilders)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    f.exec("ALTER TABLE message DROP COLUMN is_sent");
    ChatDatabase db(f.path());
    const SchemaSnapshot s = db.schemaSnapshot();
    // With is_sent gone, COALESCE(NULL, 0) = 0 is true for each row, so every message with
    // schedule type 2 is undated. A CASE without ELSE gives NULL for dates outside both ranges,
    // and MAX skips those.
    EXPECT_EQ(ChatDatabase::sentDate(s),
              "CASE WHEN m.schedule_type = 2 AND COALESCE(NULL, 0) = 0 THEN NULL WHEN (m.date > 0 AND (m.date <= "
              "9223372036 OR m.date >= 1000000000000)) THEN m.date END");
    // Messages of others give NULL, which GROUP_CONCAT ignores. It joins the rest with its default
    // comma, the separator that splitAddresses expects.
    EXPECT_EQ(ChatDatabase::ownerAddresses(s),
              "GROUP_CONCAT(DISTINCT CASE WHEN m.is_from_me = 1 THEN m.destination_caller_id END)");
    EXPECT_EQ(ChatDatabase::realMessageFilter(s),
              "COALESCE(m.item_type, 0) = 0 AND COALESCE(m.associated_message_type, 0) = 0");
}

TEST(ChatDatabaseSummaries, OneToOneStatementWithoutHandleIds)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    f.exec("ALTER TABLE handle RENAME COLUMN id TO address");
    ChatDatabase db(f.path());
    // The literal NULL stands in for the handle's id, as SQLite's COALESCE needs at least two
    // arguments. The MIN subquery keeps one member row per chat; without it COUNT(*) would count
    // each message once per member, giving 6 and not 3 for a chat like chat A. A NULL lastDate
    // sorts last under DESC.
    EXPECT_EQ(ChatDatabase::conversationSummariesSql(db.schemaSnapshot()),
              "SELECT c.ROWID cid,\n       COALESCE(c.chat_identifier,\n                NULL) ident,\n"
              "       c.service_name svc,\n       c.guid cguid,\n       chj.handle_id hid, MAX(CASE WHEN "
              "m.schedule_type = 2 AND COALESCE(m.is_sent, 0) = 0 THEN NULL WHEN (m.date > 0 AND (m.date <= "
              "9223372036 OR m.date >= 1000000000000)) THEN m.date END) lastDate,\n       COUNT(*) cnt, "
              "GROUP_CONCAT(DISTINCT CASE WHEN m.is_from_me = 1 THEN m.destination_caller_id END) me\n"
              "FROM chat c\nJOIN chat_handle_join chj ON chj.chat_id = c.ROWID\n"
              "    AND chj.handle_id = (SELECT MIN(handle_id) FROM chat_handle_join\n"
              "                         WHERE chat_id = c.ROWID)\n\n"
              "JOIN chat_message_join cmj ON cmj.chat_id = c.ROWID\nJOIN message m ON m.ROWID = cmj.message_id\n"
              "WHERE c.style = 45 AND COALESCE(m.item_type, 0) = 0 AND COALESCE(m.associated_message_type, 0) = 0\n"
              "GROUP BY c.ROWID\nORDER BY lastDate DESC");
}
