#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

using namespace ostrel;
using ostrel::sample::Fixture;
using ostrel::test::TempDir;

namespace {

using Path = std::filesystem::path;

Path besideOf(const Path& db, const char* suffix) { return db.string() + suffix; }

// Runs SQL through a writing connection that, on closing, leaves a write-ahead log and its
// index as they are, as a writer that is still running does.
void writeKeepingTheLog(const Path& db, const std::string& sql)
{
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(writer);
    sqlite3_close(writer);
}

std::string messagesSql(int count, const std::string& text)
{
    std::string sql = "BEGIN;";
    for (int i = 0; i < count; ++i)
        sql += "INSERT INTO message (guid, text, date) VALUES (lower(hex(randomblob(8))), '" + text +
               "', 1); INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, last_insert_rowid());";
    return sql + "COMMIT;";
}

// A database in write-ahead mode with `messages` messages in one chat, the last `inLog` of
// them only in chat.db-wal, which is there with chat.db-shm.
void makeLoggedDatabase(const Path& db, int messages, int inLog)
{
    {
        Fixture f(db);
        const int64_t handle = f.addHandle({.id = "+15550001111"});
        const int64_t chat = f.addChat({.chatIdentifier = "+15550001111"}, {handle});
        for (int i = 0; i < messages - inLog; ++i)
            f.addMessage({.text = "in the database", .date = 1 + i, .handleId = handle}, {chat});
        f.exec("PRAGMA journal_mode=WAL");
    }
    writeKeepingTheLog(db, messagesSql(inLog, "in the log"));
    ASSERT_TRUE(std::filesystem::exists(besideOf(db, "-wal")));
    ASSERT_TRUE(std::filesystem::exists(besideOf(db, "-shm")));
}

// Every file of a folder with its bytes, its owner and its inode's change time (which any
// change to the file moves, its owner handed over included).
struct Kept {
    std::vector<uint8_t> bytes;
    uid_t owner = 0;
    int64_t changed = 0;
    bool operator==(const Kept&) const = default;
};

std::map<std::string, Kept> folderOf(const Path& dir)
{
    std::map<std::string, Kept> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        struct stat status{};
        ::stat(entry.path().c_str(), &status);
        files[entry.path().filename().string()] = {
            test::readFile(entry.path()), status.st_uid,
            static_cast<int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
    }
    return files;
}

// Until the clock the file system stamps change times with has passed every file's: a
// change made afterwards shows.
void waitPastChangeTimes(const std::map<std::string, Kept>& folder)
{
    int64_t latest = 0;
    for (const auto& [name, kept] : folder)
        latest = std::max(latest, kept.changed);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec > latest)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<std::string> namesIn(const std::map<std::string, Kept>& folder)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : folder)
        names.push_back(name);
    return names;
}

// The files that are not as they were: made, removed, with other bytes or changed otherwise.
std::vector<std::string> changedIn(const std::map<std::string, Kept>& before, const std::map<std::string, Kept>& after)
{
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : after)
        if (!before.contains(name) || before.at(name) != bytes)
            changed.push_back(name);
    for (const auto& [name, bytes] : before)
        if (!after.contains(name))
            changed.push_back(name);
    return changed;
}

// Another program that holds the database open for writing in write-ahead mode, as the
// Messages application does: a child process that adds a message each time it is asked
// and ends when its pipe closes, without closing the database (it may have been pulled
// from under it).
class OtherProgram {
public:
    explicit OtherProgram(const Path& db)
        : child_([&](int commands, int answers) {
              sqlite3* writer = nullptr;
              if (sqlite3_open_v2(db.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                  return 2;
              const std::string one = messagesSql(1, "written by the other program");
              char command = 0;
              // Opening reads the log, which maps its index.
              sqlite3_exec(writer, "SELECT count(*) FROM message", nullptr, nullptr, nullptr);
              ::write(answers, "r", 1);
              while (::read(commands, &command, 1) == 1) {
                  const int rc = sqlite3_exec(writer, one.c_str(), nullptr, nullptr, nullptr);
                  ::write(answers, rc == SQLITE_OK ? "k" : "e", 1);
              }
              return 0;
          })
    {
        char ready = 0;
        if (!child_.readByte(ready) || ready != 'r')
            throw std::runtime_error("the other program did not start");
    }

    // Adds one message; whether it was committed.
    bool write()
    {
        char answer = 0;
        return ::write(child_.commands(), "w", 1) == 1 && child_.readByte(answer) && answer == 'k';
    }

private:
    test::ChildProcess child_;
};

int64_t messageCount(ChatDatabase& db)
{
    return db.read([](SqliteConnection& c) { return *c.fetchInteger("SELECT count(*) FROM message"); });
}

// A read while files are half written: it may fail, with a sentence, but it returns.
void readWhatever(ChatDatabase& db)
{
    try {
        messageCount(db);
    } catch (const std::exception& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
    }
}

void cut(const Path& file) { std::filesystem::resize_file(file, 0); }

void writeInPlace(const Path& file, const std::vector<uint8_t>& bytes)
{
    // As cp writes over a file that is there: the same file, emptied, then filled.
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

}  // namespace

// A database in write-ahead mode is read with whatever companion files it has, and nothing
// beside it changes: no chat.db-wal or chat.db-shm is made, written, handed to another
// owner or left behind.
TEST(SqliteReadOnlyFiles, ReadingLeavesTheFolderAsItWas)
{
    const struct {
        const char* name;
        std::function<void(const Path& db)> make;
        int64_t messages;
    } cases[] = {
        {"write-ahead mode without companion files",
         [](const Path& db) {
             makeLoggedDatabase(db, 30, 10);
             // The last connection to close folds the log in and removes both files.
             sqlite3* last = nullptr;
             ASSERT_EQ(sqlite3_open_v2(db.c_str(), &last, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(last, "SELECT count(*) FROM message", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(last);
             ASSERT_FALSE(std::filesystem::exists(besideOf(db, "-wal")));
         },
         30},
        {"a log without its index",
         [](const Path& db) {
             makeLoggedDatabase(db, 30, 10);
             std::filesystem::remove(besideOf(db, "-shm"));
         },
         30},
        {"a log with its index", [](const Path& db) { makeLoggedDatabase(db, 30, 10); }, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Path db = dir / "chat.db";
        c.make(db);
        const auto before = folderOf(dir.path());
        waitPastChangeTimes(before);
        {
            ChatDatabase reader(db);
            EXPECT_EQ(messageCount(reader), c.messages);
            EXPECT_EQ(reader.conversationSummaries().size(), 1u);
            EXPECT_EQ(namesIn(folderOf(dir.path())), namesIn(before)) << "while open";
            EXPECT_EQ(messageCount(reader), c.messages);
            EXPECT_EQ(changedIn(before, folderOf(dir.path())), std::vector<std::string>{}) << "while open";
        }
        EXPECT_EQ(changedIn(before, folderOf(dir.path())), std::vector<std::string>{}) << "after closing";
    }
}

// Another program holds the database open and writes to it while files are cut or copied
// over under the reading connection: every read returns (with the rows, or an error that
// says what happened), and once the files are whole again reads give what they hold.
TEST(SqliteReadOnlyFiles, ReadingSurvivesTheFilesChangingUnderIt)
{
    const struct {
        const char* name;
        // Changes the files, reading (`read`) at the worst moments; returns the count of
        // messages the files hold at the end.
        std::function<int64_t(const Path& db, const Path& newer, const std::function<void()>& read)> change;
    } cases[] = {
        {"chat.db-shm cut to nothing",
         [](const Path& db, const Path&, const std::function<void()>& read) {
             cut(besideOf(db, "-shm"));
             read();
             return int64_t{31};
         }},
        {"a newer copy of the three files written over them",
         [](const Path& db, const Path& newer, const std::function<void()>& read) {
             for (const char* suffix : {"", "-wal", "-shm"}) {
                 const auto bytes = test::readFile(besideOf(newer, suffix));
                 cut(besideOf(db, suffix));
                 read();
                 writeInPlace(besideOf(db, suffix), bytes);
                 read();
             }
             return int64_t{40};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Path db = dir / "chat.db";
        makeLoggedDatabase(db, 30, 10);
        // The same history copied later from the Mac: ten more messages, still in its log.
        std::filesystem::create_directory(dir / "newer");
        const Path newer = dir / "newer" / "chat.db";
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::copy_file(besideOf(db, suffix), besideOf(newer, suffix));
        writeKeepingTheLog(newer, messagesSql(10, "copied later"));

        OtherProgram other(db);
        ChatDatabase reader(db, [](double) {});
        EXPECT_EQ(messageCount(reader), 30);
        ASSERT_TRUE(other.write());
        EXPECT_EQ(messageCount(reader), 31) << "a commit of the other program is read";
        const int64_t expected = c.change(db, newer, [&] { readWhatever(reader); });
        EXPECT_EQ(messageCount(reader), expected);
    }
}

namespace {

// This process's open files that are named files on a disk, removed since they were opened:
// what SQLite's own layer makes of a scratch file (a sort too large for its cache).
std::vector<std::string> removedFilesOpen()
{
    std::vector<std::string> found;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(fd.path(), unreadable).string();
        // A file of memory (memfd) reads as "/memfd:name (deleted)".
        if (!unreadable && target.starts_with("/") && !target.starts_with("/memfd:") && target.ends_with(" (deleted)"))
            found.push_back(target);
    }
    return found;
}

// What SQLite's own reader makes of the files at `db`: a plain connection on a copy of the
// three files, so that the files under test are left as they are.
int64_t messagesAPlainReaderSees(const Path& db, const Path& scratch)
{
    std::filesystem::create_directories(scratch);
    const Path copy = scratch / "chat.db";
    for (const char* suffix : {"", "-wal", "-shm"})
        if (std::filesystem::exists(besideOf(db, suffix)))
            std::filesystem::copy_file(besideOf(db, suffix), besideOf(copy, suffix),
                                       std::filesystem::copy_options::overwrite_existing);
    sqlite3* plain = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2(copy.c_str(), &plain, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(plain, "SELECT count(*) FROM message", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(plain);
    return count;
}

}  // namespace

// A sort far larger than SQLite's cache, and a temporary table, spill rows of the database
// into scratch files: they are in this process's memory, never files of the temporary
// folder that a kill would leave or another user could reach.
TEST(SqliteReadOnlyFiles, SqlitesScratchFilesAreNoFilesOnDisk)
{
    TempDir dir;
    const Path db = dir / "chat.db";
    makeLoggedDatabase(db, 30, 10);
    ChatDatabase reader(db);
    const std::vector<std::string> before = removedFilesOpen();
    std::vector<std::string> during;
    const int64_t sorted = reader.read([&](SqliteConnection& c) {
        SqliteStatement sort = c.prepare(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "SELECT i FROM (SELECT i, randomblob(1000) AS b FROM n) ORDER BY b");
        int64_t rows = 0;
        while (sort.step()) {
            if (rows++ == 0)
                during = removedFilesOpen();
        }
        return rows;
    });
    EXPECT_EQ(sorted, 20000);
    EXPECT_EQ(during, before) << "the sort spilled into a file on disk";
    reader.read([&](SqliteConnection& c) {
        c.execute("CREATE TEMP TABLE kept AS SELECT text FROM message");
        EXPECT_EQ(c.fetchInteger("SELECT count(*) FROM temp.kept"), 30);
        EXPECT_EQ(removedFilesOpen(), before) << "the temporary table is a file on disk";
        c.execute("DROP TABLE temp.kept");
    });
}

// A log cut short while a connection has it open (a copy of the files that stopped half way
// through the log, or a tool that truncates it): SQLite ignores the frames that are gone and
// a torn frame at the end, so the connection's next read sees what a new connection sees,
// not the frames its index still names.
TEST(SqliteReadOnlyFiles, ALogCutShortIsReadAsANewConnectionReadsIt)
{
    const struct {
        const char* name;
        bool withIndexFile;
    } cases[] = {{"with chat.db-shm", true}, {"without chat.db-shm", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Path db = dir / "chat.db";
        makeLoggedDatabase(db, 30, 1);
        // Twenty transactions in the log, so that half of it still ends on a commit.
        for (int i = 0; i < 20; ++i)
            writeKeepingTheLog(db, messagesSql(50, "in the log"));
        if (!c.withIndexFile)
            std::filesystem::remove(besideOf(db, "-shm"));
        ChatDatabase reader(db, [](double) {});
        ASSERT_EQ(messageCount(reader), 30 + 20 * 50);

        std::filesystem::resize_file(besideOf(db, "-wal"), std::filesystem::file_size(besideOf(db, "-wal")) / 2);
        const int64_t expected = messagesAPlainReaderSees(db, dir / "plain");
        ASSERT_GT(expected, 30);
        ASSERT_LT(expected, 30 + 20 * 50);
        EXPECT_EQ(messageCount(reader), expected);
        ChatDatabase fresh(db, [](double) {});
        EXPECT_EQ(messageCount(fresh), expected);
    }
}
