// Reads beside a writer that is told, step by step, to commit, to checkpoint, and to start
// its log again or cut it, at chosen points between a read's statements and between two
// reads: every read returns one whole state, no older than the last commit before it began,
// or fails and is tried again; where chat.db-shm cannot be locked too.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "ostrelkit/sqlite/SqliteQueue.h"
#include "ostrelkit/sqlite/SqliteReadOnlyFileLayer.h"
#include "support/ChildProcess.h"
#include "support/ScopedVariable.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ostrel;
using ostrel::test::TempDir;

// Named, so that a build that batches the test files does not mix these with others.
namespace readguard {
namespace {

using Path = std::filesystem::path;

constexpr int messageRows = 120;

std::string beside(const Path& db, const char* suffix) { return db.string() + suffix; }

// Commit n sets the tally to n and writes n at the head of every message's text, the texts
// keeping their length, so that a commit rewrites pages and never adds any: a state is whole
// when every text names the tally.
void makeDatabase(const Path& db, bool logged = true)
{
    sample::Fixture f(db);
    const int64_t handle = f.addHandle({.id = "+15550003333"});
    const int64_t chat = f.addChat({.chatIdentifier = "+15550003333"}, {handle});
    const std::string text = "000000" + std::string(400, 'x');
    for (int i = 0; i < messageRows; ++i)
        f.addMessage({.text = text, .date = 1 + i, .handleId = handle}, {chat});
    f.exec("CREATE TABLE tally (n INTEGER NOT NULL)");
    f.exec("INSERT INTO tally (n) VALUES (0)");
    if (logged)
        f.exec("PRAGMA journal_mode=WAL");
}

// The program that writes the database, with SQLite's own files layer, doing one step each
// time it is told: 'c' commits, 'p', 'r' and 't' checkpoint (passive, restarting the log,
// cutting it to nothing), and answering 'k' for a step done whole, 'b' for one a reader kept
// out (a checkpoint that copied less than the whole log). It never checkpoints on its own. A checkpoint leaves the
// database file's times as they were, as one within a tick of the file system's clock does:
// nothing may depend on them.
class Writer {
public:
    explicit Writer(const Path& db)
        : child_([&](int commands, int answers) {
              sqlite3* writer = nullptr;
              if (sqlite3_open_v2(db.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                  return 2;
              sqlite3_exec(writer, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
              sqlite3_exec(writer, "SELECT count(*) FROM message", nullptr, nullptr, nullptr);
              struct stat kept{};
              ::stat(db.c_str(), &kept);
              const timespec times[2] = {kept.st_atim, kept.st_mtim};
              ::write(answers, "r", 1);
              char command = 0;
              while (::read(commands, &command, 1) == 1) {
                  int rc = SQLITE_OK;
                  if (command == 'c') {
                      rc = sqlite3_exec(writer,
                                        "BEGIN IMMEDIATE; UPDATE tally SET n = n + 1; UPDATE message SET text = "
                                        "printf('%06d', (SELECT n FROM tally)) || substr(text, 7); COMMIT;",
                                        nullptr, nullptr, nullptr);
                      // A commit kept out by a reader is given up, not left waiting.
                      if (rc != SQLITE_OK)
                          sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
                  } else {
                      const int mode = command == 'p'   ? SQLITE_CHECKPOINT_PASSIVE
                                       : command == 'r' ? SQLITE_CHECKPOINT_RESTART
                                                        : SQLITE_CHECKPOINT_TRUNCATE;
                      int logFrames = -1;
                      int copiedFrames = -1;
                      rc = sqlite3_wal_checkpoint_v2(writer, nullptr, mode, &logFrames, &copiedFrames);
                      ::utimensat(AT_FDCWD, db.c_str(), times, 0);
                      // A passive checkpoint that a reader keeps from copying the log says
                      // OK all the same: it is busy unless it copied every frame.
                      if (rc == SQLITE_OK && copiedFrames != logFrames)
                          rc = SQLITE_BUSY;
                  }
                  ::write(answers, rc == SQLITE_OK ? "k" : rc == SQLITE_BUSY ? "b" : "e", 1);
              }
              return 0;
          })
    {
        char ready = 0;
        if (!child_.readByte(ready) || ready != 'r')
            throw std::runtime_error("the writer did not start");
    }

    // Does each step in turn; what the writer answered, one letter a step.
    std::string steps(const std::string& commands)
    {
        std::string answers;
        for (const char command : commands) {
            char answer = '?';
            if (::write(child_.commands(), &command, 1) != 1 || !child_.readByte(answer))
                answer = '!';
            answers += answer;
            if (command == 'c' && answer == 'k')
                ++committed_;
        }
        return answers;
    }

    // The last commit the writer made.
    int committed() const { return committed_; }

private:
    test::ChildProcess child_;
    int committed_ = 0;
};

struct Seen {
    int64_t tally = -1;
    int64_t messages = -1;
    int64_t textsOfAnotherState = -1;
    int runs = 0;
    std::string describe() const
    {
        return "tally " + std::to_string(tally) + ", messages " + std::to_string(messages) +
               ", texts of another state " + std::to_string(textsOfAnotherState) + ", runs " + std::to_string(runs);
    }
};

// One read: the tally, then (the first time the block runs) `between`, then every text.
Seen readAround(ChatDatabase& db, const std::function<void()>& between)
{
    int runs = 0;
    Seen seen = db.read([&](SqliteConnection& c) {
        Seen s;
        s.tally = c.fetchInteger("SELECT n FROM tally").value_or(-1);
        if (++runs == 1 && between)
            between();
        s.messages = c.fetchInteger("SELECT count(*) FROM message").value_or(-1);
        s.textsOfAnotherState =
            c.fetchInteger("SELECT count(*) FROM message WHERE CAST(substr(text, 1, 6) AS INTEGER) != ?", {s.tally})
                .value_or(-1);
        return s;
    });
    seen.runs = runs;
    return seen;
}

// How chat.db-shm is kept from the reader.
enum class Shm { lockable, aFolder, unreadable };

const char* nameOf(Shm shm)
{
    switch (shm) {
    case Shm::lockable:
        return "chat.db-shm lockable";
    case Shm::aFolder:
        return "chat.db-shm a folder";
    case Shm::unreadable:
        return "chat.db-shm unreadable";
    }
    return "";
}

void withhold(const Path& db, Shm shm)
{
    if (shm == Shm::aFolder) {
        // The writer goes on with the file it has open.
        std::filesystem::rename(beside(db, "-shm"), beside(db, "-shm.writer's"));
        std::filesystem::create_directory(beside(db, "-shm"));
    } else if (shm == Shm::unreadable) {
        ASSERT_EQ(::chmod(beside(db, "-shm").c_str(), 0), 0);
        ASSERT_LT(::open(beside(db, "-shm").c_str(), O_RDONLY), 0) << "the reader can still open chat.db-shm";
    }
}

// A reader of `db` with chat.db-shm kept from it as `shm` says. A reader that opened
// chat.db-shm before it became unreadable keeps the descriptor, and with it the lock: an
// unreadable one is made so before the reader opens the database. A database opened afresh
// refuses a folder in its place, so that one comes after.
std::unique_ptr<ChatDatabase> readerWithheld(const Path& db, Shm shm)
{
    const bool beforeOpening = shm == Shm::unreadable;
    if (beforeOpening)
        withhold(db, shm);
    auto reader = std::make_unique<ChatDatabase>(db, [](double) {});
    if (!beforeOpening)
        withhold(db, shm);
    return reader;
}

// Gives chat.db-shm back as it was, for a database opened afresh (which refuses a folder).
void giveBack(const Path& db, Shm shm)
{
    if (shm == Shm::aFolder) {
        std::filesystem::remove(beside(db, "-shm"));
        std::filesystem::rename(beside(db, "-shm.writer's"), beside(db, "-shm"));
    }
}

void checkWhole(const Seen& seen, int committedBefore)
{
    EXPECT_EQ(seen.messages, messageRows) << seen.describe();
    EXPECT_EQ(seen.textsOfAnotherState, 0) << "a torn read: " << seen.describe();
    EXPECT_GE(seen.tally, committedBefore) << "missed a commit made before the read began: " << seen.describe();
}

void runEveryCase(const std::vector<Shm>& modes)
{
    // Each step's answer is part of the case: one the reader's lock keeps out is busy, and
    // where the reader holds no lock, every step is done, so that the read has to notice.
    const struct {
        const char* name;
        std::string before;        // the writer's steps before the read
        std::string between;       // its steps between the read's first statement and the others
        std::string underTheLock;  // what the writer answers to them while the read holds the lock
        std::string after;         // its steps after the read, before a second one
        bool wholeWithoutTheLock = false;  // whether the first run is whole without the lock too
    } cases[] = {
        {"a commit made during the read that no checkpoint copies", "ct", "c", "k", ""},
        {"a commit made during the read is checkpointed into the database file", "ct", "cp", "kb", ""},
        {"a commit during the read starts the log again over the frames the read takes", "cp", "c", "k", ""},
        {"the log is started again under the read", "cp", "r", "k", ""},
        {"the log is cut to nothing under the read", "cp", "t", "k", ""},
        {"a commit during the read is checkpointed, then the log cut", "cp", "ct", "kb", ""},
        {"between two reads a commit is checkpointed and the log cut to nothing once more", "ct", "", "", "ct", true},
        {"between two reads a commit is checkpointed and the log started again", "cp", "", "", "cr", true},
        // With a commit the log holds that is not in the database file yet, the reader holds
        // a mark of the log instead, which keeps it from being started again.
        {"a commit not yet copied when the read begins, then the log is started again", "cpc", "r", "b", ""},
        {"a commit not yet copied when the read begins, then one more is checkpointed", "cpc", "cp", "kb", ""},
        {"a commit not yet copied when the read begins, then the log is cut to nothing", "cpc", "ct", "kb", ""},
    };
    for (const Shm shm : modes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(nameOf(shm)) + ": " + c.name);
            TempDir dir;
            const Path db = dir / "chat.db";
            makeDatabase(db);
            Writer writer(db);
            ASSERT_EQ(writer.steps(c.before), std::string(c.before.size(), 'k'));
            const std::unique_ptr<ChatDatabase> opened = readerWithheld(db, shm);
            ChatDatabase& reader = *opened;
            int before = writer.committed();
            std::string answers;
            const Seen seen = readAround(reader, [&] { answers = writer.steps(c.between); });
            checkWhole(seen, before);
            EXPECT_EQ(answers, shm == Shm::lockable ? c.underTheLock : std::string(c.between.size(), 'k'));
            // A read that holds the lock is whole as it is made, whatever the writer does;
            // one without it, which took from the database file pages that frames written
            // since hold, cannot tell whether a checkpoint wrote them under it, and is made
            // again; with nothing written under it, it is whole.
            if (shm == Shm::lockable || c.wholeWithoutTheLock)
                EXPECT_EQ(seen.runs, 1) << "a whole read was made again: " << seen.describe();
            if (!c.after.empty()) {
                EXPECT_EQ(writer.steps(c.after), std::string(c.after.size(), 'k'));
                before = writer.committed();
                checkWhole(readAround(reader, {}), before);
            }
            // A fresh connection reads what the writer left, whole.
            giveBack(db, shm);
            before = writer.committed();
            ChatDatabase fresh(db);
            const Seen last = readAround(fresh, {});
            checkWhole(last, before);
            EXPECT_EQ(last.tally, writer.committed()) << last.describe();
        }
    }
}

}  // namespace

TEST(SqliteReadGuard, EveryReadIsWholeOrTriedAgain)
{
    std::vector<Shm> modes{Shm::lockable, Shm::aFolder};
    // Root opens any file, whatever its permissions.
    if (::geteuid() != 0)
        modes.push_back(Shm::unreadable);
    runEveryCase(modes);
}

// As a user other than root, chat.db-shm can be made unreadable to the reader.
TEST(SqliteReadGuard, TheSameAsAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "already running as a user other than root";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto run =
        ostrel::test::runProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", self,
                                                      "--gtest_filter=SqliteReadGuard.EveryReadIsWholeOrTriedAgain"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out << run.err;
}

// The files under `folder`, and those of this process's open files that a path under it names.
std::vector<std::string> filesUnder(const Path& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        found.push_back(it->path().string());
    const std::string prefix = std::filesystem::weakly_canonical(folder).string() + "/";
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(fd.path(), unreadable).string();
        if (!unreadable && target.starts_with(prefix))
            found.push_back("open: " + target);
    }
    return found;
}

// The modes in which the reader cannot take chat.db-shm's lock.
std::vector<Shm> withoutTheLock()
{
    std::vector<Shm> modes{Shm::aFolder};
    // Root opens any file, whatever its permissions.
    if (::geteuid() != 0)
        modes.push_back(Shm::unreadable);
    return modes;
}

// Where chat.db-shm cannot be locked, the files themselves are read, with the log's index in
// this process's memory: nothing of the database is written anywhere, so the temporary
// folder may be missing, and one that is there holds nothing of ours while the read runs.
TEST(SqliteReadGuard, WithoutTheLockTheFilesAreReadInPlace)
{
    for (const Shm shm : withoutTheLock()) {
        SCOPED_TRACE(nameOf(shm));
        TempDir dir;
        const Path db = dir / "chat.db";
        makeDatabase(db);
        Writer writer(db);
        // Frames in the log that the database file does not have yet.
        ASSERT_EQ(writer.steps("cpcc"), "kkkk");
        std::filesystem::create_directory(dir / "temporary");
        {
            const std::unique_ptr<ChatDatabase> opened = readerWithheld(db, shm);
            ChatDatabase& reader = *opened;
            {
                const test::ScopedVariable missing("TMPDIR", (dir / "no such folder").string());
                const Seen seen = readAround(reader, {});
                checkWhole(seen, writer.committed());
                EXPECT_EQ(seen.tally, writer.committed()) << seen.describe();
            }
            const test::ScopedVariable temporary("TMPDIR", (dir / "temporary").string());
            ASSERT_EQ(writer.steps("c"), "k");
            std::vector<std::string> during;
            const Seen seen = readAround(reader, [&] { during = filesUnder(dir / "temporary"); });
            checkWhole(seen, writer.committed());
            EXPECT_EQ(seen.tally, writer.committed()) << seen.describe();
            EXPECT_TRUE(during.empty()) << "the read made " << during.front();
        }
        giveBack(db, shm);
    }
}

// A writer that commits and checkpoints under every attempt of a read that holds no lock
// leaves it nothing whole to return: the read is refused with the sentence that says so,
// never answered with a torn state.
TEST(SqliteReadGuard, WithoutTheLockAReadWrittenUnderEveryTimeIsRefused)
{
    for (const Shm shm : withoutTheLock()) {
        SCOPED_TRACE(nameOf(shm));
        TempDir dir;
        const Path db = dir / "chat.db";
        makeDatabase(db);
        Writer writer(db);
        ASSERT_EQ(writer.steps("cp"), "kk");
        {
            const std::unique_ptr<ChatDatabase> opened = readerWithheld(db, shm);
            ChatDatabase& reader = *opened;
            std::string answers;
            try {
                reader.read([&](SqliteConnection& c) {
                    const int64_t tally = c.fetchInteger("SELECT n FROM tally").value_or(-1);
                    answers += writer.steps("cp");
                    return c.fetchInteger("SELECT count(*) FROM message WHERE CAST(substr(text, 1, 6) AS INTEGER) != ?",
                                          {tally});
                });
                ADD_FAILURE() << "a read written under every time was answered";
            } catch (const SqliteError& error) {
                EXPECT_EQ(error.extendedCode(), SQLITE_BUSY_SNAPSHOT) << error.what();
                EXPECT_EQ(std::string(error.what()), SqliteQueue::writtenUnderTheRead(db).what());
            }
            EXPECT_EQ(answers, "kkkkkk") << "the writer was kept out";
        }
        giveBack(db, shm);
    }
}

// A checkpoint writing a page while a read without the lock reads it from the database
// file can give the read a mix of the page as it was and as a later frame has it, which
// matches neither. Here a watch of the file layer's reads stands in for that checkpoint:
// once the writer has committed during the read, the first page read from the file that
// the new frames hold comes back with its second half as the frame has it. The read is
// refused and read again, never answered from the mixed page.
namespace torn {

Path logPath;
std::map<uint32_t, std::vector<unsigned char>> framedPages;
uint32_t pageSize = 0;
int tornReads = 0;

uint32_t bigEndian(const unsigned char* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// The image of each page in the log, its last frame's.
void readTheLog()
{
    const std::vector<uint8_t> log = test::readFile(logPath);
    ASSERT_GE(log.size(), 32u);
    pageSize = bigEndian(log.data() + 8);
    for (size_t at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize)
        framedPages[bigEndian(log.data() + at)].assign(log.begin() + static_cast<std::ptrdiff_t>(at + 24),
                                                       log.begin() + static_cast<std::ptrdiff_t>(at + 24 + pageSize));
}

void tearOnce(const std::string&, sqlite3_int64 offset, void* buffer, int amount)
{
    if (tornReads > 0 || pageSize == 0 || amount != static_cast<int>(pageSize) || offset % pageSize != 0)
        return;
    const auto page = static_cast<uint32_t>(offset / pageSize + 1);
    const auto found = framedPages.find(page);
    if (page == 1 || found == framedPages.end())
        return;
    std::memcpy(static_cast<unsigned char*>(buffer) + pageSize / 2, found->second.data() + pageSize / 2, pageSize / 2);
    ++tornReads;
}

}  // namespace torn

TEST(SqliteReadGuard, WithoutTheLockAPageReadAsACheckpointWritesItIsReadAgain)
{
    TempDir dir;
    const Path db = dir / "chat.db";
    makeDatabase(db);
    Writer writer(db);
    // The log cut to nothing: the read takes every page from the database file.
    ASSERT_EQ(writer.steps("ct"), "kk");
    const std::unique_ptr<ChatDatabase> reader = readerWithheld(db, Shm::aFolder);
    torn::logPath = beside(db, "-wal");
    torn::framedPages.clear();
    torn::pageSize = 0;
    torn::tornReads = 0;
    const Seen seen = readAround(*reader, [&] {
        ASSERT_EQ(writer.steps("c"), "k");
        torn::readTheLog();
        readonlyfiles::watchReadsOfTheFile(torn::tearOnce);
    });
    readonlyfiles::watchReadsOfTheFile(nullptr);
    EXPECT_EQ(torn::tornReads, 1) << "no page of the file was read while the log held it";
    checkWhole(seen, 0);
    EXPECT_EQ(seen.runs, 2) << "the read with the mixed page was answered: " << seen.describe();
    giveBack(db, Shm::aFolder);
}

// A chat.db-shm left from before beside a database that is no longer in write-ahead mode
// guards nothing and is not needed: the read's own shared lock on the database keeps the
// writer out, and the read goes ahead on the file itself.
TEST(SqliteReadGuard, AStaleChatDbShmBesideAJournalledDatabaseIsNotNeeded)
{
    TempDir dir;
    const Path db = dir / "chat.db";
    makeDatabase(db, false);
    Writer writer(db);
    ChatDatabase reader(db, [](double) {});
    std::filesystem::create_directory(beside(db, "-shm"));
    const test::ScopedVariable missing("TMPDIR", (dir / "no such folder").string());
    std::string answers;
    const Seen seen = readAround(reader, [&] { answers = writer.steps("c"); });
    checkWhole(seen, 0);
    EXPECT_EQ(answers, "b") << "the writer committed under the read";
    EXPECT_EQ(writer.steps("c"), "k");
    const Seen next = readAround(reader, {});
    checkWhole(next, writer.committed());
    EXPECT_EQ(next.tally, 1);
}

}  // namespace readguard
