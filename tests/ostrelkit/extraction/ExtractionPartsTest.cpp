// A conversation read in parts side by side against the same conversation read in one: the
// same records, order, skips and reactions whatever the parts, the rows, the dates and the
// chats; a stop or an unorderable date in the middle; a commit between the parts' starts.

#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/extraction/ExtractionCancelled.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "support/DatabaseDates.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"
#include "tools/sampledb/Generator.h"
#include "tools/sampledb/KeyedArchiveWriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

using ostrel::test::base;
using ostrel::test::second;

// Room in the shared budget for every part a test asks for, the default again afterwards.
struct RoomForParts {
    RoomForParts() { setBackgroundBudget(16); }
    ~RoomForParts() { setBackgroundBudget(0); }
};

// One part however large the conversation.
const ReadSplit onePart{.rowsPerPart = size_t{1} << 40};

ReadSplit parts(unsigned count)
{
    return {.rowsPerPart = 1, .mostParts = count};
}

void execute(const std::filesystem::path& path, const std::string& sql)
{
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(handle);
}

std::vector<int64_t> everyChat(SqliteConnection& c)
{
    std::vector<int64_t> chats;
    c.forEachRow("SELECT ROWID FROM chat ORDER BY ROWID", {},
                 [&](const SqliteRow& row) { chats.push_back(row.integer("ROWID")); });
    return chats;
}

// One chat of `count` plain messages a second apart; its row id.
int64_t writePlainChat(const std::filesystem::path& path, int count)
{
    Fixture f(path);
    f.begin();
    const int64_t chat = f.addChat({});
    for (int i = 0; i < count; ++i)
        f.addMessage({.text = "m", .date = base + i}, {chat});
    f.commit();
    return chat;
}

size_t reactionCount(const Extraction& e)
{
    size_t count = 0;
    for (const auto& record : e.records)
        count += record.reactions.size();
    return count;
}

// Two chats of one person sharing most of their messages, with undated rows, reactions to
// messages in the other chat's part of the row ids, system rows and skipped rows, and a
// poll among the first row ids whose votes are among the last: its options are found in
// another part than the votes.
void writeSharedChats(const std::filesystem::path& path, int64_t& chatA, int64_t& chatB, int64_t& tiny,
                      int64_t& empty)
{
    Fixture f(path);
    f.begin();
    chatA = f.addChat({});
    chatB = f.addChat({});
    tiny = f.addChat({});
    empty = f.addChat({});
    constexpr std::string_view polls = "com.apple.messages.polls";
    f.addMessage({.guid = "poll", .date = base + 10 * second, .isFromMe = true, .balloonBundleId = std::string(polls),
                  .payloadData = sample::KeyedArchiveWriter::pollPayload("Lunch", {{"o1", "Soup"}, {"o2", "Salad"}})},
                 {chatA, chatB});
    for (int i = 0; i < 600; ++i) {
        const std::vector<int64_t> chats = i % 3 == 0 ? std::vector<int64_t>{chatA} :
                                           i % 3 == 1 ? std::vector<int64_t>{chatA, chatB} :
                                                        std::vector<int64_t>{chatB, chatA};
        const std::string guid = "g" + std::to_string(i);
        // Dates fall and repeat against the row ids; every ninth row is undated.
        const std::optional<int64_t> date =
            i % 9 == 4 ? std::nullopt : std::optional<int64_t>(base + (600 - i) / 4 * second);
        if (i % 7 == 5) {
            // A reaction to a message far back, in another part of the row ids.
            f.addMessage({.guid = guid, .date = date, .associatedMessageType = 2000 + i % 6,
                          .associatedMessageGuid = "p:0/g" + std::to_string(i / 5)},
                         chats);
        } else if (i % 11 == 3) {
            f.addMessage({.guid = guid, .date = date, .itemType = 1}, chats);  // a group event
        } else if (i % 13 == 6) {
            f.addMessage({.guid = guid, .text = "", .date = date}, chats);  // skipped: no body
        } else {
            const int64_t id = f.addMessage({.guid = guid, .text = "text " + std::to_string(i), .date = date}, chats);
            if (i % 10 == 0)
                f.addAttachment(id, {.mimeType = "image/png"});
        }
    }
    for (const auto& [date, option, mine] :
         {std::tuple{base + 20 * second, "o2", false}, std::tuple{base + 200 * second, "o1", true}})
        f.addMessage({.date = date, .isFromMe = mine, .associatedMessageType = 4000, .associatedMessageGuid = "poll",
                      .balloonBundleId = std::string(polls),
                      .payloadData = sample::KeyedArchiveWriter::pollPayload("", {}, {option})},
                     {chatB});
    f.addMessage({.guid = "only", .text = "only one", .date = base}, {tiny});
    f.commit();
}

}  // namespace

TEST(ExtractionParts, PartsGiveTheOnePartReading)
{
    const RoomForParts room;
    TempDir dir;
    sample::generate(dir / "sample.db", {.seed = 11, .people = 6, .groups = 3, .messages = 3000});
    int64_t chatA = 0, chatB = 0, tiny = 0, empty = 0;
    writeSharedChats(dir / "shared.db", chatA, chatB, tiny, empty);

    struct Case {
        const char* name;
        std::filesystem::path file;
        const char* dates;  // a rewrite of every stored date, or nothing
    };
    const std::vector<Case> cases = {
        {"chats sharing messages, undated rows, reactions across parts", dir / "shared.db", nullptr},
        {"a generated sample", dir / "sample.db", nullptr},
        {"a generated sample, dates falling as row ids rise", dir / "sample.db",
         "800000000000000000 - ROWID * 1000000000"},
        {"a generated sample, every band of stored date", dir / "sample.db",
         "CASE ROWID % 7 WHEN 0 THEN NULL WHEN 1 THEN 500000000000 + ROWID WHEN 2 THEN 700000000 - ROWID"
         " WHEN 3 THEN 0 WHEN 4 THEN -ROWID WHEN 5 THEN 9223372036 ELSE 700000000000000000 + ROWID % 5 END"},
    };
    const Extractor group{{}, {{1, "Ann"}, {2, "Bo"}, {3, "Cy"}}, {1, 2, 3}, false};
    const Extractor oneToOne{{1, 2}, {}, {}, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir copy;
        std::filesystem::copy_file(c.file, copy / "chat.db");
        if (c.dates)
            execute(copy / "chat.db", std::string("UPDATE message SET date = ") + c.dates);
        ChatDatabase db(copy / "chat.db");
        db.read([&](SqliteConnection& conn) {
            const std::vector<int64_t> chats = everyChat(conn);
            std::vector<std::set<int64_t>> chatSets{{chats.begin(), chats.end()}};
            for (const int64_t chat : chats)
                chatSets.push_back({chat});
            size_t reactions = 0;
            for (const auto& chatSet : chatSets) {
                for (const Extractor* extractor : {&group, &oneToOne}) {
                    const Extraction whole = extractor->extract(conn, chatSet, {}, onePart);
                    reactions += reactionCount(whole);
                    for (const unsigned count : {2u, 3u, 8u}) {
                        const Extraction inParts = extractor->extract(conn, chatSet, {}, parts(count));
                        ASSERT_EQ(inParts.records.size(), whole.records.size())
                            << chatSet.size() << " chats, " << count << " parts";
                        for (size_t r = 0; r < whole.records.size(); ++r)
                            ASSERT_EQ(inParts.records[r], whole.records[r])
                                << chatSet.size() << " chats, " << count << " parts, record " << r;
                        EXPECT_EQ(inParts.skipped, whole.skipped) << chatSet.size() << " chats, " << count << " parts";
                    }
                }
            }
            EXPECT_GT(reactions, 20u);
            // The reads were split: one companion for every part but the first, at most.
            EXPECT_EQ(conn.companionCount(), 7u);
        });
    }
}

TEST(ExtractionParts, EveryPartCountReadsEachMessageOnce)
{
    // Each part count from one to more parts than rows, over chats that share messages and
    // over tiny and empty conversations.
    const RoomForParts room;
    TempDir dir;
    int64_t chatA = 0, chatB = 0, tiny = 0, empty = 0;
    writeSharedChats(dir / "chat.db", chatA, chatB, tiny, empty);
    ChatDatabase db(dir / "chat.db");
    db.read([&](SqliteConnection& conn) {
        const Extractor extractor{{7}, {}, {}, false};
        for (const std::set<int64_t>& chatSet :
             {std::set<int64_t>{chatA, chatB}, std::set<int64_t>{chatB}, std::set<int64_t>{tiny},
              std::set<int64_t>{empty}, std::set<int64_t>{tiny, empty}, std::set<int64_t>{}}) {
            const Extraction whole = extractor.extract(conn, chatSet, {}, onePart);
            for (unsigned count = 1; count <= 12; ++count)
                EXPECT_EQ(extractor.extract(conn, chatSet, {}, parts(count)), whole)
                    << chatSet.size() << " chats, " << count << " parts";
        }
        const Extraction both = extractor.extract(conn, {chatA, chatB}, {}, onePart);
        EXPECT_GT(both.records.size(), 300u);
        const auto poll = std::find_if(both.records.begin(), both.records.end(),
                                       [](const MessageRecord& r) { return r.guid == "poll"; });
        ASSERT_NE(poll, both.records.end());
        EXPECT_EQ(poll->reactions, (std::vector<Reaction>{{"Them", "voted Salad"}, {"Me", "voted Soup"}}));
        EXPECT_EQ(extractor.extract(conn, {tiny}, {}, parts(8)).records.size(), 1u);
    });
}

TEST(ExtractionParts, AStopEndsEveryPart)
{
    const RoomForParts room;
    TempDir dir;
    const int64_t chat = writePlainChat(dir / "chat.db", 6000);
    ChatDatabase db(dir / "chat.db");
    const Extractor extractor{{7}, {}, {}, false};
    for (const unsigned count : {2u, 3u}) {
        SCOPED_TRACE(std::to_string(count) + " parts");
        db.read([&](SqliteConnection& connection) {
            // The first part reads on the reading connection: a stop as it reads its first row.
            std::stop_source stop;
            sqlite3_trace_v2(
                connection.handle(), SQLITE_TRACE_ROW,
                [](unsigned, void* context, void*, void*) {
                    static_cast<std::stop_source*>(context)->request_stop();
                    return 0;
                },
                &stop);
            EXPECT_THROW(extractor.extract(connection, {chat}, stop.get_token(), parts(count)), ExtractionCancelled);
            sqlite3_trace_v2(connection.handle(), 0, nullptr, nullptr);
            // No part's read is left open, and the next reading in parts is whole.
            for (size_t i = 0; i < connection.companionCount(); ++i)
                EXPECT_FALSE(connection.companion(i).inTransaction());
            EXPECT_EQ(extractor.extract(connection, {chat}, {}, parts(count)).records.size(), 6000u);
        });
    }
}

TEST(ExtractionParts, ADateThatIsNotAnIntegerInOnePartTakesTheOrderedStatement)
{
    // Seconds before about 1709 overflow when scaled to nanoseconds, and SQLite holds the
    // product as a real number: only its own ordered statement orders such rows. They are
    // the last rows here, so only the last part meets them.
    const RoomForParts room;
    TempDir dir;
    int64_t chat = 0;
    {
        Fixture f(dir / "chat.db");
        f.begin();
        chat = f.addChat({});
        for (int i = 0; i < 900; ++i)
            f.addMessage({.guid = "g" + std::to_string(i), .text = "m" + std::to_string(i), .date = base + i}, {chat});
        for (int i = 0; i < 40; ++i)
            f.addMessage({.guid = "r" + std::to_string(i), .date = -20'000'000'000 - i * 7919 % 100,
                          .associatedMessageType = 2000 + i % 6, .associatedMessageGuid = "g" + std::to_string(i % 3)},
                         {chat});
        f.commit();
    }
    ChatDatabase db(dir / "chat.db");
    db.read([&](SqliteConnection& connection) {
        const Extractor extractor{{7}, {}, {}, false};
        const Extraction whole = extractor.extract(connection, {chat}, {}, onePart);
        ASSERT_EQ(whole.records.size(), 900u);
        EXPECT_GT(reactionCount(whole), 0u);
        for (const unsigned count : {2u, 3u, 8u})
            EXPECT_EQ(extractor.extract(connection, {chat}, {}, parts(count)), whole) << count << " parts";
    });
}

TEST(ExtractionParts, ACommitBetweenThePartsStartsLeavesOnePart)
{
    // In a write-ahead log a commit can land after the reading connection's read started and
    // before the other parts' did; they would see a message it does not.
    const RoomForParts room;
    TempDir dir;
    const int64_t chat = writePlainChat(dir / "chat.db", 500);
    // The writer keeps its connection open, as the Messages application does; the log and
    // its index stay beside the database between commits.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "chat.db").c_str(), &writer), SQLITE_OK);
    const auto closeWriter = std::unique_ptr<sqlite3, int (*)(sqlite3*)>(writer, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=WAL; SELECT count(*) FROM message", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ChatDatabase db(dir / "chat.db");
    int reads = 0;
    db.read([&](SqliteConnection& connection) {
        ++reads;
        ASSERT_EQ(connection.fetchInteger("SELECT count(*) FROM message"), 500);  // the read's state
        const std::string insert = "INSERT INTO message (guid, text, date) VALUES ('newer', 'newer', " +
                                   std::to_string(base + 1000) + "); INSERT INTO chat_message_join (chat_id, "
                                   "message_id) VALUES (" + std::to_string(chat) + ", last_insert_rowid());";
        ASSERT_EQ(sqlite3_exec(writer, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        const Extraction e = Extractor{{7}, {}, {}, false}.extract(connection, {chat}, {}, parts(2));
        EXPECT_EQ(e.records.size(), 500u);
        EXPECT_NE(e.records.back().text, "newer");
    });
    // A commit beside a read is no reason to read again.
    EXPECT_EQ(reads, 1);
    // A read that starts after the commit reads in parts as usual.
    db.read([&](SqliteConnection& connection) {
        const Extraction e = Extractor{{7}, {}, {}, false}.extract(connection, {chat}, {}, parts(2));
        EXPECT_EQ(e.records.size(), 501u);
    });
}
