#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/messagesdb/ChatDatabaseReplacedError.h"
#include "ostrelkit/extraction/Extractor.h"
#include "support/StoredDates.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

// Records the pauses of the retry rule instead of sleeping through them.
struct PauseLog {
    std::vector<double> pauses;
    ChatDatabase::Sleep sleep()
    {
        return [this](double seconds) { pauses.push_back(seconds); };
    }
};

// A second, writing connection to the same file, as the Messages application would hold.
class Writer {
public:
    explicit Writer(const std::filesystem::path& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open writer");
    }
    ~Writer() { sqlite3_close(db_); }
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

TEST(ChatDatabase, StoredDateRule)
{
    for (const test::StoredDateCase& c : test::storedDateCases) {
        const auto date = ChatDatabase::storedDate(c.stored);
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "NULL");
        ASSERT_EQ(date.has_value(), c.unixSeconds.has_value());
        if (c.unixSeconds) {
            EXPECT_DOUBLE_EQ(date->unixSeconds, *c.unixSeconds);
        }
        EXPECT_DOUBLE_EQ(ChatDatabase::summaryDate(c.stored).unixSeconds,
                         c.unixSeconds.value_or(test::storedDateReference));
    }
    EXPECT_EQ(ChatDatabase::summaryDate(500'000'000'000), Date::referenceDate());
    // Nanoseconds are divided as a double, then the reference offset added, exactly so.
    EXPECT_EQ(ChatDatabase::storedDate(725'000'000'123'456'789)->unixSeconds,
              static_cast<double>(725'000'000'123'456'789) / 1e9 + test::storedDateReference);
}

TEST(ChatDatabase, KnownDateCondition)
{
    EXPECT_EQ(Extractor::knownDate("date"), "(date > 0 AND (date <= 9223372036 OR date >= 1000000000000))");
    EXPECT_EQ(Extractor::knownDate("m.date"),
              "(m.date > 0 AND (m.date <= 9223372036 OR m.date >= 1000000000000))");
}

TEST(ChatDatabase, RetryRule)
{
    struct Case {
        const char* name;
        std::vector<int> failures;  // the extended codes thrown by successive runs; 0 = a non-database error
        int expectedRuns;
        size_t expectedPauses;
        bool succeeds;
    };
    const Case cases[] = {
        {"busy three times", {SQLITE_BUSY, SQLITE_BUSY, SQLITE_BUSY}, 3, 2, false},
        {"busy once then fine", {SQLITE_BUSY}, 2, 1, true},
        {"locked, corrupt, then fine", {SQLITE_LOCKED, SQLITE_CORRUPT}, 3, 2, true},
        {"I/O error subtype", {SQLITE_IOERR_READ, SQLITE_IOERR_SHORT_READ, SQLITE_NOTADB}, 3, 2, false},
        {"plain SQL error", {SQLITE_ERROR}, 1, 0, false},
        {"constraint error", {SQLITE_CONSTRAINT_UNIQUE}, 1, 0, false},
        {"not a database error", {0}, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PauseLog pauses;
        int runs = 0;
        auto body = [&]() -> int {
            const int run = runs++;
            if (static_cast<size_t>(run) < c.failures.size()) {
                if (c.failures[run] == 0)
                    throw std::runtime_error("decoding failed");
                throw SqliteError(c.failures[run], "attempt " + std::to_string(run + 1));
            }
            return 42;
        };
        if (c.succeeds) {
            EXPECT_EQ(ChatDatabase::withRetry(3, 0.15, body, pauses.sleep()), 42);
        } else if (c.failures.front() == 0) {
            EXPECT_THROW(ChatDatabase::withRetry(3, 0.15, body, pauses.sleep()), std::runtime_error);
        } else {
            try {
                ChatDatabase::withRetry(3, 0.15, body, pauses.sleep());
                ADD_FAILURE() << "no error";
            } catch (const SqliteError& error) {
                // The last attempt's error, not the first.
                EXPECT_EQ(std::string(error.what()), "attempt " + std::to_string(c.expectedRuns));
            }
        }
        EXPECT_EQ(runs, c.expectedRuns);
        EXPECT_EQ(pauses.pauses, std::vector<double>(c.expectedPauses, 0.15));
    }
}

TEST(ChatDatabase, EmptyAndUndatedTables)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    ChatDatabase empty(f.path());
    EXPECT_EQ(empty.messageWatermark(), 0);
    EXPECT_EQ(empty.changeToken().messageWatermark, 0);
    EXPECT_EQ(empty.messageDateBounds(), ChatDatabase::DateBounds{});
    EXPECT_EQ(empty.counts(), ChatDatabase::Counts{});

    const int64_t chat = f.addChat({});
    f.addMessage({.date = 0}, {chat});
    f.addMessage({.date = -40}, {chat});
    const int64_t last = f.addMessage({.date = 999'999'999'999}, {chat});
    EXPECT_EQ(empty.messageWatermark(), last);
    EXPECT_EQ(empty.messageDateBounds(), ChatDatabase::DateBounds{});
}

TEST(ChatDatabase, DateBoundsMixUnitsAndKindsOfRows)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    const int64_t chat = f.addChat({});
    f.addMessage({.date = sample::storedNanoseconds(2024, 3, 1, 12) + 250'000'000}, {chat});
    f.addMessage({.date = sample::storedSeconds(2019, 5, 2)}, {chat});
    f.addMessage({.date = sample::storedNanoseconds(2025, 1, 1), .associatedMessageType = 2000}, {chat});
    f.addMessage({.date = 9'300'000'000}, {chat});  // undated, between the bands
    ChatDatabase db(f.path());
    const auto bounds = db.messageDateBounds();
    ASSERT_TRUE(bounds.oldest && bounds.newest);
    EXPECT_EQ(bounds.oldest->unixSeconds, 1556755200.0);  // 2019-05-02
    EXPECT_EQ(bounds.newest->unixSeconds, 1735689600.0);  // a reaction row counts too
}

// The token changes with every commit of another connection and stays while nothing is
// committed, also beside a writer that keeps a write-ahead log open as Messages does (run as
// root, reading such a log once changed it and every read saw a change).
TEST(ChatDatabase, ChangeTokenSeesCommitsOfOtherConnections)
{
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "write-ahead log" : "rollback journal");
        TempDir dir;
        Fixture f(dir / "chat.db");
        const int64_t chat = f.addChat({});
        const int64_t first = f.addMessage({.date = 1}, {chat});
        if (logged)
            f.exec("PRAGMA journal_mode=WAL");
        ChatDatabase db(f.path());
        const auto before = db.changeToken();
        EXPECT_EQ(before.messageWatermark, first);
        for (int poll = 0; poll < 3; ++poll)
            EXPECT_EQ(db.changeToken(), before) << "nothing happened, poll " << poll;

        // A commit that adds no message row still changes the token.
        f.addHandle({.id = "+15551234567"});
        const auto after = db.changeToken();
        EXPECT_EQ(after.messageWatermark, before.messageWatermark);
        EXPECT_NE(after.dataVersion, before.dataVersion);
        EXPECT_NE(after, before);
        EXPECT_NE(std::hash<ChatDatabase::ChangeToken>()(after), std::hash<ChatDatabase::ChangeToken>()(before));
        EXPECT_EQ(db.changeToken(), after) << "nothing happened since";

        f.addMessage({.date = 2}, {chat});
        EXPECT_EQ(db.changeToken().messageWatermark, first + 1);
    }
}

TEST(ChatDatabase, ReadsAreOneTransactionEndedOnEveryExit)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    f.close();
    ChatDatabase db(dir / "chat.db");
    Writer writer(dir / "chat.db");

    // All statements of one read see the same committed state, even when another
    // connection commits in between.
    const auto [countBefore, countInside] = db.read([&](SqliteConnection& c) {
        const int64_t n = *c.fetchInteger("SELECT COUNT(*) FROM handle");
        // The writer cannot commit while the read holds its lock; the read sees no change.
        EXPECT_EQ(writer.exec("INSERT INTO handle (id, service) VALUES ('a', 'SMS')"), SQLITE_BUSY);
        return std::pair{n, *c.fetchInteger("SELECT COUNT(*) FROM handle")};
    });
    EXPECT_EQ(countBefore, countInside);

    // A block that throws ends its transaction too: the writer gets through afterwards.
    EXPECT_THROW(db.read([](SqliteConnection& c) -> int {
        c.fetchAll("SELECT * FROM handle");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(writer.exec("INSERT INTO handle (id, service) VALUES ('b', 'SMS')"), SQLITE_OK);
    EXPECT_EQ(db.counts().handles, 1);

    // A statement error inside the block also leaves no transaction behind.
    EXPECT_THROW(db.read([](SqliteConnection& c) { return c.fetchAll("SELECT nope FROM handle").size(); }),
                 SqliteError);
    EXPECT_EQ(writer.exec("INSERT INTO handle (id, service) VALUES ('c', 'SMS')"), SQLITE_OK);
}

TEST(ChatDatabase, NeverWritesTheFile)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    f.close();
    ChatDatabase db(dir / "chat.db");
    try {
        db.read([](SqliteConnection& c) {
            c.execute("INSERT INTO handle (id, service) VALUES ('x', 'SMS')");
            return 0;
        });
        FAIL() << "the write went through";
    } catch (const SqliteError& error) {
        EXPECT_EQ(error.primaryCode(), SQLITE_READONLY);
    }
    EXPECT_EQ(db.counts().handles, 0);
}

TEST(ChatDatabase, LockedDatabase)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    f.close();
    PauseLog pauses;
    ChatDatabase db(dir / "chat.db", pauses.sleep());
    Writer writer(dir / "chat.db");
    ASSERT_EQ(writer.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    const auto waited = [](const std::function<void()>& attempt) {
        const auto start = std::chrono::steady_clock::now();
        attempt();
        return std::chrono::steady_clock::now() - start;
    };
    const auto bound = std::chrono::milliseconds(SqliteConnection::lockWaitMilliseconds);

    // A lock another program holds is waited for, as SQLite's own readers wait, before the
    // read fails; it is tried three times, then fails with a sentence that says what
    // happened.
    const auto reading = waited([&] {
        try {
            db.messageWatermark();
            FAIL() << "read a locked database";
        } catch (const SqliteError& error) {
            EXPECT_EQ(error.primaryCode(), SQLITE_BUSY);
            EXPECT_TRUE(test::hasText(error.what(), "kept it locked for longer than Ostrel waits")) << error.what();
            EXPECT_TRUE(test::hasText(error.what(), "try again in a moment")) << error.what();
        }
    });
    EXPECT_GE(reading, 3 * bound) << "each attempt waits for the lock";
    EXPECT_EQ(pauses.pauses.size(), 2u);

    // Opening is not retried, but it waits as a read does.
    const auto opening = waited([&] {
        try {
            ChatDatabase again(dir / "chat.db");
            FAIL() << "opened a locked database";
        } catch (const SqliteError& error) {
            EXPECT_EQ(error.primaryCode(), SQLITE_BUSY) << error.what();
            EXPECT_TRUE(test::hasText(error.what(), "Cannot open the Messages database")) << error.what();
            EXPECT_TRUE(test::hasText(error.what(), "kept it locked for longer than Ostrel waits")) << error.what();
        }
    });
    EXPECT_GE(opening, bound);

    ASSERT_EQ(writer.exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(db.messageWatermark(), 0);
}

TEST(ChatDatabase, ReadAfterCleanUpIsAnOrderlyError)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    PauseLog pauses;
    ChatDatabase db(f.path(), pauses.sleep());
    db.cleanUp();
    try {
        db.changeToken();
        FAIL() << "read after cleanUp";
    } catch (const SqliteError& error) {
        EXPECT_EQ(std::string(error.what()), "The Messages database is closed.");
    }
    EXPECT_TRUE(pauses.pauses.empty());  // not worth retrying
    db.cleanUp();                        // twice is harmless
}

TEST(ChatDatabase, ConcurrentReadsAreSerialized)
{
    TempDir dir;
    Fixture f(dir / "chat.db");
    const int64_t chat = f.addChat({});
    for (int i = 1; i <= 50; ++i)
        f.addMessage({.date = i}, {chat});
    f.close();
    ChatDatabase db(dir / "chat.db");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                if (db.messageWatermark() != 50 || db.counts().messages != 50)
                    ++wrong;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

namespace {

// One person per number, each in a chat of their own with `messages` messages, the chats'
// guids made from the numbers as Messages makes them.
void makePeople(const std::filesystem::path& path, const std::vector<std::string>& numbers, int messages)
{
    Fixture f(path);
    f.begin();
    for (const std::string& number : numbers) {
        const int64_t handle = f.addHandle({.id = number});
        const int64_t chat = f.addChat({.guid = "iMessage;-;" + number, .chatIdentifier = number}, {handle});
        for (int i = 0; i < messages; ++i)
            f.addMessage({.text = "to " + number, .date = 1 + i, .handleId = handle}, {chat});
    }
    f.commit();
}

}  // namespace

// The chat and people row ids that a conversation list holds mean the same chats and
// people only while the file continues the database that was opened. One copied over it in
// place is read as itself when its rows are that database's, grown or with some deleted,
// and not at all when a row it kept names another chat or person: every read says it was
// replaced.
TEST(ChatDatabase, ADatabaseCopiedOverItInPlaceIsReadOnlyWhenItIsTheSameOne)
{
    const std::vector<std::string> people{"+15550000001", "+15550000002", "+15550000003"};
    const struct {
        const char* name;
        std::vector<std::string> numbers;
        int messages;
        bool replaced;
    } cases[] = {
        {"a later copy with more messages and a new person", {"+15550000001", "+15550000002", "+15550000003",
                                                              "+15550000004"}, 6, false},
        {"another database of the same shape", {"+15559999991", "+15559999992", "+15559999993"}, 5, true},
        {"the same people in another order", {"+15550000002", "+15550000001", "+15550000003"}, 5, true},
        // Its newest messages were deleted, as far as the file can tell.
        {"an earlier copy with fewer messages", people, 3, false},
        {"a later copy where a chat was deleted", {"+15550000001", "+15550000002"}, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        makePeople(dir / "chat.db", people, 5);
        makePeople(dir / "copy.db", c.numbers, c.messages);
        ChatDatabase db(dir / "chat.db", [](double) {});
        ASSERT_EQ(db.conversationSummaries().size(), 3u);
        test::writeFile(dir / "chat.db", test::readFile(dir / "copy.db"));  // cp: the same file, rewritten
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                const auto summaries = db.conversationSummaries();
                EXPECT_FALSE(c.replaced) << "read " << summaries.size() << " chats of another database";
                EXPECT_EQ(summaries.size(), c.numbers.size());
                EXPECT_EQ(db.counts().messages, static_cast<int64_t>(c.numbers.size()) * c.messages);
            } catch (const ChatDatabaseReplacedError& error) {
                EXPECT_TRUE(c.replaced);
                EXPECT_EQ(std::string(error.what()),
                          "The Messages database at " + (dir / "chat.db").string() +
                              " was replaced by another one while Ostrel had it open; its conversations must be "
                              "loaded again.");
            }
        }
    }
}

// Deleting the newest message, a chat or a person in the Messages application is an
// ordinary change: the next read reads the database without them.
TEST(ChatDatabase, DeletionsAreReadAsChangesNotAsAnotherDatabase)
{
    const struct {
        const char* name;
        const char* sql;
        int64_t messages;
        size_t chats;
    } cases[] = {
        {"the newest message", "DELETE FROM message WHERE ROWID = (SELECT max(ROWID) FROM message)", 14, 3},
        {"a conversation and its person",
         "DELETE FROM chat_message_join WHERE chat_id = 3; DELETE FROM message WHERE handle_id = 3; "
         "DELETE FROM chat_handle_join WHERE chat_id = 3; DELETE FROM chat WHERE ROWID = 3; "
         "DELETE FROM handle WHERE ROWID = 3",
         10, 2},
    };
    for (const bool logged : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (logged ? ", in write-ahead mode" : ""));
            TempDir dir;
            makePeople(dir / "chat.db", {"+15550000001", "+15550000002", "+15550000003"}, 5);
            if (logged) {
                Writer mode(dir / "chat.db");
                ASSERT_EQ(mode.exec("PRAGMA journal_mode=WAL"), SQLITE_OK);
            }
            Writer messages(dir / "chat.db");
            ChatDatabase db(dir / "chat.db", [](double) {});
            ASSERT_EQ(db.conversationSummaries().size(), 3u);
            ASSERT_EQ(messages.exec(c.sql), SQLITE_OK);
            if (logged)
                ASSERT_EQ(messages.exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
            EXPECT_EQ(db.counts().messages, c.messages);
            EXPECT_EQ(db.conversationSummaries().size(), c.chats);
        }
    }
}
