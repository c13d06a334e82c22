#include "ostrelkit/sqlite/SqliteError.h"
#include "ostrelkit/sqlite/SqliteQueue.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

// A database of `messages` messages in one chat, in write-ahead mode when asked.
void makeQueueDatabase(const std::filesystem::path& path, int messages, bool logged)
{
    Fixture f(path);
    const int64_t chat = f.addChat({});
    f.begin();
    for (int i = 0; i < messages; ++i)
        f.addMessage({.text = "message", .date = 1 + i}, {chat});
    f.commit();
    if (logged)
        f.exec("PRAGMA journal_mode=WAL");
}

int64_t countIn(SqliteConnection& c) { return *c.fetchInteger("SELECT count(*) FROM message"); }

}  // namespace

// A read during which the files change says so when the change may have mixed two states
// into what it read, and keeps what it read when the change only added to the log after
// it; the next read reads the files as they are now.
TEST(SqliteQueue, AReadTheFilesChangedUnderSaysSo)
{
    const struct {
        const char* name;
        bool logged;
        std::function<void(const std::filesystem::path& db, const std::filesystem::path& other)> change;
        bool torn;
        int64_t after;  // the count the next read gives
        bool otherLogged = false;
    } cases[] = {
        {"another database written over it in place", false,
         [](const auto& db, const auto& other) { test::writeFile(db, test::readFile(other)); }, true, 7},
        {"another database in write-ahead mode written over it in place, beside its log", true,
         [](const auto& db, const auto& other) { test::writeFile(db, test::readFile(other)); }, true, 70, true},
        {"another program commits a message to the log", true,
         [](const auto& db, const auto&) {
             sqlite3* writer = nullptr;
             ASSERT_EQ(sqlite3_open_v2(db.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(writer, "INSERT INTO message (guid, text, date) VALUES ('new', 'new', 99)",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(writer);
         },
         false, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto db = dir / "chat.db";
        makeQueueDatabase(db, 40, c.logged);
        makeQueueDatabase(dir / "other.db", c.otherLogged ? 70 : 7, c.otherLogged);
        // The Messages application holds a database in write-ahead mode open, with its index.
        sqlite3* messages = nullptr;
        if (c.logged) {
            ASSERT_EQ(sqlite3_open_v2(db.c_str(), &messages, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(messages, "SELECT count(*) FROM message", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        SqliteQueue queue(db);
        try {
            const int64_t read = queue.read([&](SqliteConnection& connection) {
                const int64_t first = countIn(connection);
                c.change(db, dir / "other.db");
                EXPECT_EQ(countIn(connection), first) << "one read sees one state";
                return first;
            });
            EXPECT_FALSE(c.torn) << "read " << read;
            EXPECT_EQ(read, 40);
        } catch (const SqliteError& error) {
            EXPECT_TRUE(c.torn) << error.what();
            EXPECT_EQ(error.extendedCode(), SQLITE_BUSY_SNAPSHOT);
            EXPECT_EQ(std::string(error.what()), "The Messages database at " + db.string() +
                                                     " changed while it was being read; if it is being copied, try "
                                                     "again when the copy has finished.");
        }
        EXPECT_EQ(queue.read(countIn), c.after);
        sqlite3_close(messages);
    }
}

// A copy of a database in write-ahead mode written over the file between two reads, while
// the Messages application keeps the log beside it, is read as it is: no page of the file
// the connection read before is taken for the new file's.
TEST(SqliteQueue, ADatabaseInWriteAheadModeWrittenOverItBetweenReadsIsReadAsItIs)
{
    TempDir dir;
    const auto db = dir / "chat.db";
    makeQueueDatabase(db, 40, true);
    makeQueueDatabase(dir / "other.db", 400, true);
    sqlite3* messages = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &messages, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(messages, "SELECT count(*) FROM message", nullptr, nullptr, nullptr), SQLITE_OK);
    SqliteQueue queue(db);
    ASSERT_EQ(queue.read(countIn), 40);
    test::writeFile(db, test::readFile(dir / "other.db"));
    EXPECT_EQ(queue.read(countIn), 400);
    EXPECT_EQ(queue.read(countIn), 400);
    sqlite3_close(messages);
}

// `cp` over a file empties it before it writes: a read in between finds no tables. It is
// told that a copy is under way, and the read after the copy reads what was copied.
TEST(SqliteQueue, AFileEmptiedByACopyIsACopyUnderWay)
{
    TempDir dir;
    const auto db = dir / "chat.db";
    makeQueueDatabase(db, 40, false);
    makeQueueDatabase(dir / "other.db", 7, false);
    SqliteQueue queue(db);
    ASSERT_EQ(queue.read(countIn), 40);
    std::filesystem::resize_file(db, 0);
    try {
        queue.read(countIn);
        ADD_FAILURE() << "read an emptied file";
    } catch (const SqliteError& error) {
        EXPECT_EQ(error.extendedCode(), SQLITE_BUSY_SNAPSHOT) << error.what();
        EXPECT_EQ(std::string(error.what()), "The Messages database at " + db.string() +
                                                 " changed while it was being read; if it is being copied, try "
                                                 "again when the copy has finished.");
    }
    test::writeFile(db, test::readFile(dir / "other.db"));
    EXPECT_EQ(queue.read(countIn), 7);
}
