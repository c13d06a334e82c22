// Reads beside another program that commits to a write-ahead log many times a second and
// checkpoints it often, restarting and truncating it: each read that succeeds saw one
// whole committed state, no older than the last commit before it began, and nearly every
// read succeeds.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <new>
#include <thread>

using namespace ostrel;
using ostrel::test::TempDir;

namespace {

using Path = std::filesystem::path;

// Each commit n adds three messages dated n whose texts begin "n:", and sets the tally to
// n: a state is whole when the tally, the message table, its date index and the texts all
// tell the same n.
constexpr int rowsPerCommit = 3;

void makeTallyDatabase(const Path& db)
{
    sample::Fixture f(db);
    const int64_t handle = f.addHandle({.id = "+15550002222"});
    f.addChat({.chatIdentifier = "+15550002222"}, {handle});
    f.exec("CREATE TABLE tally (n INTEGER NOT NULL)");
    f.exec("INSERT INTO tally (n) VALUES (0)");
    f.exec("PRAGMA journal_mode=WAL");
}

// The writer, as a child process with SQLite's own files layer: commits every few
// milliseconds, lets SQLite checkpoint every 20 pages of log, and every 30 commits asks
// for a checkpoint that starts the log again (RESTART) or cuts it to nothing (TRUNCATE).
// It ends when its pipe closes.
class BusyWriter {
public:
    explicit BusyWriter(const Path& db)
    {
        // Shared with the child: the last commit it has made.
        void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                              -1, 0);
        if (shared == MAP_FAILED)
            throw std::runtime_error("no shared memory");
        committed_ = new (shared) std::atomic<int>(0);
        child_ = std::make_unique<test::ChildProcess>(
            [&](int commands, int answers) { return run(db, commands, answers, *committed_); });
        char started = 0;
        if (!child_->readByte(started) || started != 'r')
            throw std::runtime_error("the writer did not start");
    }
    ~BusyWriter()
    {
        stop();
        ::munmap(committed_, sizeof(std::atomic<int>));
    }

    // The last commit the writer has finished: every read that starts later sees it.
    int committed() const { return committed_->load(); }

    // Ends the writer; how many commits it made, or -1 when it failed.
    int stop()
    {
        if (!child_)
            return commits_;
        child_->closeCommands();
        int count = -1;
        if (::read(child_->answers(), &count, sizeof count) != sizeof count)
            count = -1;
        commits_ = child_->wait() ? count : -1;
        child_.reset();
        return commits_;
    }

private:
    static int run(const Path& db, int stopFd, int reportFd, std::atomic<int>& committed)
    {
        sqlite3* writer = nullptr;
        if (sqlite3_open_v2(db.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 2;
        sqlite3_busy_timeout(writer, 20);
        sqlite3_exec(writer, "PRAGMA wal_autocheckpoint=20", nullptr, nullptr, nullptr);
        int commits = 0;
        bool told = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        for (int n = 1; std::chrono::steady_clock::now() < deadline; ++n) {
            pollfd stopping{stopFd, POLLIN, 0};
            if (::poll(&stopping, 1, 0) > 0)
                break;
            std::string sql = "BEGIN IMMEDIATE;";
            for (int row = 0; row < rowsPerCommit; ++row)
                sql += "INSERT INTO message (guid, text, date) VALUES ('g" + std::to_string(n) + "-" +
                       std::to_string(row) + "', '" + std::to_string(n) + ":' || hex(randomblob(150)), " +
                       std::to_string(n) + ");";
            sql += "UPDATE tally SET n = " + std::to_string(n) + "; COMMIT;";
            if (sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                // Busy past its timeout: the same commit again.
                sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
                --n;
                continue;
            }
            ++commits;
            committed.store(n);
            if (!told) {
                told = ::write(reportFd, "r", 1) == 1;
            }
            if (n % 30 == 0)
                sqlite3_exec(writer, n % 60 == 0 ? "PRAGMA wal_checkpoint(TRUNCATE)" : "PRAGMA wal_checkpoint(RESTART)",
                             nullptr, nullptr, nullptr);
            ::usleep(3000);
        }
        const bool reported = ::write(reportFd, &commits, sizeof commits) == sizeof commits;
        return reported ? 0 : 3;
    }

    std::unique_ptr<test::ChildProcess> child_;
    int commits_ = -1;
    std::atomic<int>* committed_ = nullptr;
};

struct Tally {
    int64_t tally = 0;
    int64_t messages = 0;
    int64_t byDateIndex = 0;
    int64_t newestDate = 0;
    int64_t textsOfAnotherCommit = 0;
    int64_t tallyAtTheEnd = 0;

    bool whole() const
    {
        return messages == rowsPerCommit * tally && byDateIndex == messages && newestDate == tally &&
               textsOfAnotherCommit == 0 && tallyAtTheEnd == tally;
    }
    std::string describe() const
    {
        return "tally " + std::to_string(tally) + ", messages " + std::to_string(messages) + ", by the date index " +
               std::to_string(byDateIndex) + ", newest date " + std::to_string(newestDate) +
               ", texts of another commit " + std::to_string(textsOfAnotherCommit) + ", tally at the end " +
               std::to_string(tallyAtTheEnd);
    }
};

Tally readTally(ChatDatabase& db)
{
    return db.read([](SqliteConnection& c) {
        Tally t;
        t.tally = c.fetchInteger("SELECT n FROM tally").value_or(-1);
        t.messages = c.fetchInteger("SELECT count(*) FROM message NOT INDEXED WHERE date > 0").value_or(-1);
        // Room for the writer to commit and checkpoint while the read is under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        t.byDateIndex = c.fetchInteger("SELECT count(*) FROM message INDEXED BY message_idx_date WHERE date > 0")
                            .value_or(-1);
        t.newestDate = c.fetchInteger("SELECT max(date) FROM message").value_or(0);
        t.textsOfAnotherCommit =
            c.fetchInteger("SELECT count(*) FROM message NOT INDEXED WHERE date > 0 AND "
                           "CAST(substr(text, 1, instr(text, ':') - 1) AS INTEGER) != date")
                .value_or(-1);
        t.tallyAtTheEnd = c.fetchInteger("SELECT n FROM tally").value_or(-1);
        return t;
    });
}

}  // namespace

TEST(SqliteLogStress, ReadsBesideABusyWriterAreWholeAndNearlyAllSucceed)
{
    TempDir dir;
    const Path db = dir / "chat.db";
    makeTallyDatabase(db);
    BusyWriter writer(db);

    // The application's connection lives long; the polls of a missing or empty database open
    // one per read. Both kinds read here, in turn.
    constexpr int reads = 60;
    int succeeded = 0;
    ChatDatabase kept(db);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int done = 0;
    // Reads go on until the writer has committed enough to test anything, however the
    // machine shares its time between the two.
    constexpr int enoughCommits = 30;
    for (; (done < reads || writer.committed() <= enoughCommits) && std::chrono::steady_clock::now() < deadline;
         ++done) {
        try {
            const int before = writer.committed();
            Tally t;
            if (done % 4 == 3) {
                ChatDatabase fresh(db);
                t = readTally(fresh);
            } else {
                t = readTally(kept);
            }
            EXPECT_TRUE(t.whole()) << "read " << done << ": " << t.describe();
            EXPECT_GE(t.tally, before) << "read " << done << " missed a commit made before it began";
            ++succeeded;
        } catch (const std::exception& error) {
            // A read may fail, with a sentence; it must not fail often.
            EXPECT_FALSE(std::string(error.what()).empty());
        }
    }
    const int commits = writer.stop();
    ASSERT_GE(done, reads) << "the reads did not end within two minutes";
    EXPECT_GT(commits, enoughCommits) << "the writer committed too little to test anything";
    EXPECT_GE(succeeded * 10, done * 9) << succeeded << " of " << done << " reads succeeded";
    // What the writer left is read whole once it has stopped.
    ChatDatabase after(db);
    const Tally last = readTally(after);
    EXPECT_TRUE(last.whole()) << last.describe();
    EXPECT_EQ(last.tally, commits);
}

// Where chat.db-shm cannot be locked (here a folder in its place, the writer keeping the file
// it has open), nothing keeps the busy writer's checkpoints away from a read: every read
// that returns is whole all the same, and one that the writer wrote under is refused with
// the sentence that says so.
TEST(SqliteLogStress, ReadsWithoutTheLockBesideABusyWriterAreWhole)
{
    TempDir dir;
    const Path db = dir / "chat.db";
    makeTallyDatabase(db);
    BusyWriter writer(db);
    ChatDatabase kept(db);
    const std::string shm = db.string() + "-shm";
    std::filesystem::rename(shm, shm + ".writer's");
    std::filesystem::create_directory(shm);
    // Reads go on until enough of them returned, over enough commits that many of them ran
    // while the log was checkpointed, started again or cut (every 30 commits). Most reads of
    // this writer's database meet one of its checkpoints and are refused, the more so as it
    // grows: a few whole reads are what the test can count on.
    constexpr int enoughReads = 8;
    constexpr int enoughCommits = 900;
    // Only a backstop: the reads end once enough have returned. On a loaded machine a read
    // takes longer, so that more of them meet a checkpoint and are refused.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(8);
    int returned = 0;
    int refused = 0;
    while ((returned < enoughReads || writer.committed() <= enoughCommits) &&
           std::chrono::steady_clock::now() < deadline) {
        try {
            const int before = writer.committed();
            const Tally t = readTally(kept);
            EXPECT_TRUE(t.whole()) << "read " << returned << ": " << t.describe();
            EXPECT_GE(t.tally, before) << "read " << returned << " missed a commit made before it began";
            ++returned;
        } catch (const SqliteError& error) {
            EXPECT_EQ(error.extendedCode(), SQLITE_BUSY_SNAPSHOT) << error.what();
            ++refused;
        }
    }
    const int commits = writer.stop();
    EXPECT_GE(returned, enoughReads) << "only " << returned << " reads returned within eight minutes, " << refused
                                     << " were refused";
    EXPECT_GT(commits, enoughCommits) << "the writer committed too little to test anything";
    std::filesystem::remove(shm);
    std::filesystem::rename(shm + ".writer's", shm);
}

// The same as a user other than root: SQLite's files layer treats root's files differently
// (it hands a log it opens to the database's owner), so what users run is tried too.
TEST(SqliteLogStress, TheSameAsAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "already running as a user other than root";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto run = ostrel::test::runProgram(
        "/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", self,
                             "--gtest_filter=SqliteLogStress.ReadsBesideABusyWriterAreWholeAndNearlyAllSucceed"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out << run.err;
}
