// Reads beside another program that commits to a write-ahead log many times a second and
// checkpoints it often, restarting and truncating it: each read that succeeds saw one
// whole committed state, no older than the last commit before it began, and nearly every
// read succeeds.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "ostrelkit/sqlite/SqliteQueue.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

// `undated` messages dated 0 come first, which no count takes but every read goes through.
void makeTallyDatabase(const Path& db, int undated = 0)
{
    sample::Fixture f(db);
    const int64_t handle = f.addHandle({.id = "+15550002222"});
    f.addChat({.chatIdentifier = "+15550002222"}, {handle});
    if (undated > 0)
        f.exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + std::to_string(undated) +
               ") INSERT INTO message (guid, text, date) SELECT 'u' || i, hex(randomblob(150)), 0 FROM k");
    f.exec("CREATE TABLE tally (n INTEGER NOT NULL)");
    f.exec("INSERT INTO tally (n) VALUES (0)");
    f.exec("PRAGMA journal_mode=WAL");
}

// How a writer goes about its work.
struct Pace {
    // The pause after each commit.
    int pauseMicroseconds = 3000;
    // SQLite's own checkpoint after so many pages of log; 0: none.
    int autocheckpointPages = 20;
    // Every so many commits a checkpoint of its own, of this kind; 0: none.
    int checkpointEvery = 30;
    enum class Checkpoint {
        // Copying the whole log, waiting a moment for readers of older states to end.
        full,
        // Starting the log again (RESTART) and cutting it to nothing (TRUNCATE) in turn.
        restartAndTruncate,
    };
    Checkpoint checkpoint = Checkpoint::restartAndTruncate;
    // The writer ends after so many commits, or when its pipe closes.
    int commits = 1 << 30;
};

// The writer, as a child process with SQLite's own files layer, committing and
// checkpointing at the pace it is given. It ends when its pipe closes.
class BusyWriter {
public:
    explicit BusyWriter(const Path& db, Pace pace = {})
    {
        // Shared with the child: the last commit it has made, and whether it has ended.
        void* shared = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            throw std::runtime_error("no shared memory");
        shared_ = new (shared) Shared{};
        child_ = std::make_unique<test::ChildProcess>(
            [&](int commands, int answers) { return run(db, pace, commands, answers, *shared_); });
        char started = 0;
        if (!child_->readByte(started) || started != 'r')
            throw std::runtime_error("the writer did not start");
    }
    ~BusyWriter()
    {
        stop();
        ::munmap(shared_, sizeof(Shared));
    }

    // The last commit the writer has finished: every read that starts later sees it.
    int committed() const { return shared_->committed.load(); }
    // Whether it has made all the commits it was to make.
    bool done() const { return shared_->done.load(); }
    // How many of its own checkpoints copied the whole log.
    int wholeCheckpoints() const { return shared_->wholeCheckpoints.load(); }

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
    struct Shared {
        std::atomic<int> committed{0};
        std::atomic<bool> done{false};
        std::atomic<int> wholeCheckpoints{0};
    };

    static int run(const Path& db, const Pace& pace, int stopFd, int reportFd, Shared& shared)
    {
        sqlite3* writer = nullptr;
        if (sqlite3_open_v2(db.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 2;
        sqlite3_busy_timeout(writer, 20);
        sqlite3_exec(writer, ("PRAGMA wal_autocheckpoint=" + std::to_string(pace.autocheckpointPages)).c_str(),
                     nullptr, nullptr, nullptr);
        int commits = 0;
        bool told = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        for (int n = 1; n <= pace.commits && std::chrono::steady_clock::now() < deadline; ++n) {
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
            shared.committed.store(n);
            if (!told) {
                told = ::write(reportFd, "r", 1) == 1;
            }
            if (pace.checkpointEvery > 0 && n % pace.checkpointEvery == 0) {
                const int mode = pace.checkpoint == Pace::Checkpoint::full ? SQLITE_CHECKPOINT_FULL
                                 : n % (2 * pace.checkpointEvery) == 0   ? SQLITE_CHECKPOINT_TRUNCATE
                                                                         : SQLITE_CHECKPOINT_RESTART;
                int logFrames = -1;
                int copiedFrames = -1;
                if (sqlite3_wal_checkpoint_v2(writer, nullptr, mode, &logFrames, &copiedFrames) == SQLITE_OK &&
                    logFrames == copiedFrames)
                    shared.wholeCheckpoints.fetch_add(1);
            }
            ::usleep(static_cast<useconds_t>(pace.pauseMicroseconds));
        }
        shared.done.store(true);
        if (!told)
            told = ::write(reportFd, "r", 1) == 1;
        const bool reported = ::write(reportFd, &commits, sizeof commits) == sizeof commits;
        return reported ? 0 : 3;
    }

    std::unique_ptr<test::ChildProcess> child_;
    int commits_ = -1;
    Shared* shared_ = nullptr;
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

// One read of the tally, with `pause` in the middle: room for the writer to commit and
// checkpoint while the read is under way.
Tally readTally(ChatDatabase& db, std::chrono::milliseconds pause = std::chrono::milliseconds(2))
{
    return db.read([pause](SqliteConnection& c) {
        Tally t;
        t.tally = c.fetchInteger("SELECT n FROM tally").value_or(-1);
        t.messages = c.fetchInteger("SELECT count(*) FROM message NOT INDEXED WHERE date > 0").value_or(-1);
        std::this_thread::sleep_for(pause);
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

// A reader that can lock chat.db-shm holds a reader's mark of it, as SQLite's own reader
// does: beside a writer that commits every 20 ms and checkpoints every 25 commits, so that
// the log is copied whole and started again over and over (the first commit after a
// checkpoint that copied it whole starts it again), its reads are sound as they
// are made, not checked and refused; each one sees one whole state, and no attempt of
// hundreds is refused but at most one.
TEST(SqliteLogStress, AReaderThatLocksIsRefusedAtMostOnce)
{
    TempDir dir;
    const Path db = dir / "chat.db";
    makeTallyDatabase(db);
    BusyWriter writer(db, {.pauseMicroseconds = 20000,
                           .autocheckpointPages = 0,
                           .checkpointEvery = 25,
                           .checkpoint = Pace::Checkpoint::full,
                           .commits = 400});
    // Each refused attempt of a read is followed by the retry rule's pause.
    int refusedAttempts = 0;
    ChatDatabase kept(db, [&](double) { ++refusedAttempts; });
    int reads = 0;
    while (!writer.done()) {
        const int before = writer.committed();
        try {
            const Tally t = readTally(kept, std::chrono::milliseconds(20));
            EXPECT_TRUE(t.whole()) << "read " << reads << ": " << t.describe();
            EXPECT_GE(t.tally, before) << "read " << reads << " missed a commit made before it began";
        } catch (const SqliteError& error) {
            ++refusedAttempts;
            ADD_FAILURE() << "read " << reads << " refused: " << error.what();
        }
        ++reads;
        // Time between reads for checkpoints to copy the whole log, and for the writer to
        // start it again.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int commits = writer.stop();
    EXPECT_EQ(commits, 400);
    EXPECT_GE(writer.wholeCheckpoints(), 4) << "the log was seldom copied whole: too little was tested";
    EXPECT_GE(reads, 50) << "too few reads to test anything";
    EXPECT_LE(refusedAttempts, 1) << refusedAttempts << " refused attempts in " << reads << " reads";
}

// Where chat.db-shm cannot be locked (here a folder in its place, the writer keeping the file
// it has open), nothing keeps the busy writer's checkpoints away from a read, which is
// checked after its end instead: every read that returns is whole, one that the writer
// wrote under is refused with the sentence that says so (never one that speaks of a copy),
// and most reads return all the same.
TEST(SqliteLogStress, ReadsWithoutTheLockBesideABusyWriterAreWhole)
{
    TempDir dir;
    const Path db = dir / "chat.db";
    makeTallyDatabase(db);
    // The log checkpointed every 20 pages, started again or cut every 30 commits.
    BusyWriter writer(db, {.pauseMicroseconds = 10000, .commits = 600});
    ChatDatabase kept(db);
    const std::string shm = db.string() + "-shm";
    std::filesystem::rename(shm, shm + ".writer's");
    std::filesystem::create_directory(shm);
    int returned = 0;
    int refused = 0;
    while (!writer.done()) {
        try {
            const int before = writer.committed();
            const Tally t = readTally(kept);
            EXPECT_TRUE(t.whole()) << "read " << returned << ": " << t.describe();
            EXPECT_GE(t.tally, before) << "read " << returned << " missed a commit made before it began";
            ++returned;
        } catch (const SqliteError& error) {
            EXPECT_EQ(std::string(error.what()), SqliteQueue::writtenUnderTheRead(db).what());
            ++refused;
        }
    }
    const int commits = writer.stop();
    EXPECT_EQ(commits, 600);
    const int reads = returned + refused;
    EXPECT_GE(reads, 20) << "too few reads to test anything";
    // How many reads a checkpoint overlaps grows with how slowly the machine runs them (a few
    // in a hundred on idle cores, one in nine on loaded ones): a read layer that refuses most
    // of them is what this bound catches.
    EXPECT_LE(refused * 2, reads) << refused << " of " << reads << " reads were refused";
    std::filesystem::remove(shm);
    std::filesystem::rename(shm + ".writer's", shm);
}

// A reader that is not the user who owns the files, beside a writer that checkpoints as it
// commits, on a larger database: where chat.db-shm is readable to it (0644), it holds a
// reader's mark as SQLite's reader does and is refused at most once; where it is not
// (0600), it reads without the lock. Either way every read that returns is whole, and no
// refusal speaks of a copy.
TEST(SqliteLogStress, AnotherUsersReadsBesideAWriterAreWholeAndBlameNoCopy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files need root to make them";
    for (const mode_t shmMode : {mode_t{0644}, mode_t{0600}}) {
        SCOPED_TRACE("chat.db-shm " + std::to_string(shmMode == 0644 ? 644 : 600));
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const Path db = dir / "chat.db";
        makeTallyDatabase(db, 20000);
        ASSERT_EQ(::chmod(db.c_str(), 0644), 0);
        // Checkpointing as it commits.
        BusyWriter writer(db, {.pauseMicroseconds = 10000, .autocheckpointPages = 1, .commits = 400});
        ASSERT_EQ(::chmod((db.string() + "-shm").c_str(), shmMode), 0);
        ASSERT_EQ(::chmod((db.string() + "-wal").c_str(), 0644), 0);
        // The reader: a child process that becomes another user, reads until it is told to
        // stop, and answers what it saw.
        struct Seen {
            int returned = 0;
            int refused = 0;
            int refusedAttempts = 0;  // of reads returned or refused, each attempt made again
            int torn = 0;
            int blamingACopy = 0;
        };
        test::ChildProcess reader([&](int commands, int answers) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                return 2;
            Seen seen;
            try {
                // Each refused attempt of a read is followed by the retry rule's pause.
                ChatDatabase kept(db, [&seen](double) { ++seen.refusedAttempts; });
                for (;;) {
                    pollfd stopping{commands, POLLIN, 0};
                    if (::poll(&stopping, 1, 0) > 0)
                        break;
                    try {
                        if (readTally(kept).whole())
                            ++seen.returned;
                        else
                            ++seen.torn;
                    } catch (const SqliteError& error) {
                        ++seen.refused;
                        if (std::string(error.what()) != SqliteQueue::writtenUnderTheRead(db).what())
                            ++seen.blamingACopy;
                    }
                }
            } catch (const std::exception&) {
                return 3;
            }
            return ::write(answers, &seen, sizeof seen) == sizeof seen ? 0 : 4;
        });
        while (!writer.done())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reader.closeCommands();
        Seen seen;
        ASSERT_EQ(::read(reader.answers(), &seen, sizeof seen), static_cast<ssize_t>(sizeof seen))
            << "the reader did not answer";
        EXPECT_TRUE(reader.wait());
        EXPECT_EQ(writer.stop(), 400);
        const int reads = seen.returned + seen.refused + seen.torn;
        EXPECT_GE(reads, 10) << "too few reads to test anything";
        EXPECT_EQ(seen.torn, 0) << seen.torn << " of " << reads << " reads were torn";
        EXPECT_EQ(seen.blamingACopy, 0) << seen.blamingACopy << " refusals spoke of a copy";
        if (shmMode == 0644)
            EXPECT_LE(seen.refusedAttempts, 1) << seen.refusedAttempts << " refused attempts in " << reads << " reads";
    }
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
                             "--gtest_filter=SqliteLogStress.ReadsBesideABusyWriterAreWholeAndNearlyAllSucceed:"
                             "SqliteLogStress.AReaderThatLocksIsRefusedAtMostOnce"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 2 tests."), std::string::npos) << run.out << run.err;
}
