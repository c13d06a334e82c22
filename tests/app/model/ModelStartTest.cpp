/*
 * Follows AppModel::start() from the first probe to a ready list, and into the phases where it
 * stops short: no access, no file, unsupported, failed, empty or downloading. Each test prepares
 * the database file first, starts a model and calls home.settle() to let the load finish; moving
 * the fake clock then sets off the later looks at the file. Other tests cover what happens around
 * a load: the restored place, overlapping starts, and the date bounds read on a second thread,
 * from which the completeness of the history is judged.
 */
#include "app/support/AppTestSupport.h"
#include "app/support/SqlFile.h"

#include "app/model/DeviceIdentity.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

namespace ostrel::test {
namespace {

using PhaseKind = ModelPhase::Kind;

class ModelStartTest : public ::testing::Test {
protected:
    // No database exists until a test calls generate() or writes one, so each test picks the state
    // that start() will find.
    ModelHome home;
};

// Records the order of the three steps that end a successful load.
TEST_F(ModelStartTest, ReadyThenTheLastPlaceThenTheIndexBuild)
{
    home.generate();
    std::string restored;
    {
        const auto first = home.makeModel();
        first->start();
        home.settle();
        ASSERT_EQ(first->phase().kind, PhaseKind::ready);
        ASSERT_GE(first->conversations().size(), 3u);
        // The third conversation, because a start with no usable remembered place selects the
        // first; restoring that one would prove nothing.
        restored = first->conversations()[2].id;
        first->lastPlace().save(restored, DatePreset::ninetyDays, std::nullopt);
    }

    const auto model = home.makeModel();
    std::vector<std::string> steps;
    // Both handlers note the state at the moment of the signal, not just the order: "select in
    // ready" shows that the phase had already changed, and "index after" carries the id selected
    // by then. They skip the signals for a cleared selection and for an index build that ended.
    QObject::connect(model.get(), &AppModel::selectedIDChanged, model.get(), [&] {
        if (model->selectedID())
            steps.push_back(std::string("select in ") + model->phase().text());
    });
    QObject::connect(model.get(), &AppModel::isIndexingContentChanged, model.get(), [&] {
        if (model->isIndexingContent())
            steps.push_back("index after " + model->selectedID().value_or("nothing"));
    });
    model->start();
    home.settle();

    EXPECT_EQ(steps, (std::vector<std::string>{"select in ready", "index after " + restored}));
    EXPECT_EQ(model->selectedID(), restored);
    EXPECT_EQ(model->preset(), DatePreset::ninetyDays) << "the restored preset survives its opening";
    EXPECT_FALSE(model->scopeToKeep());
    EXPECT_FALSE(model->fullRecords().empty());
    EXPECT_FALSE(model->isIndexingContent());
    ASSERT_TRUE(model->contentIndex());
    EXPECT_EQ(model->contentIndex()->size(), model->conversations().size());
    EXPECT_TRUE(model->lastChange());
    EXPECT_FALSE(model->isStarting());
    EXPECT_TRUE(model->contactsGranted());
}

TEST_F(ModelStartTest, ARememberedPlaceNoLongerListedSelectsTheFirst)
{
    home.generate();
    // Written straight into the settings, so the store holds an id that the loaded list does not
    // contain.
    home.settings.setString(LastPlaceStore::conversationKey, std::string(64, 'a'));
    const auto model = home.makeModel();
    model->start();
    home.settle();
    ASSERT_FALSE(model->conversations().empty());
    EXPECT_EQ(model->selectedID(), model->conversations().front().id);
}

TEST_F(ModelStartTest, DeniedProbeAsksForAccess)
{
    // The database is there and readable, so only the probe's answer can stop this start.
    home.generate();
    home.probeAnswer = MessagesAccess::AccessProbe::denied;
    home.access.setNeeded(true);
    const auto model = home.makeModel();
    model->start();
    home.settle();
    EXPECT_EQ(model->phase().kind, PhaseKind::needsAccess);
    EXPECT_TRUE(home.access.needed());
    EXPECT_FALSE(model->db());
}

TEST_F(ModelStartTest, NoFileThenTheFileAppears)
{
    const auto model = home.makeModel();
    model->start();
    home.settle();
    ASSERT_EQ(model->phase().kind, PhaseKind::noDatabase);
    EXPECT_FALSE(model->isStarting());

    home.generate();
    // home.settle() moved no time, so the ten seconds count from the start: nine are not enough,
    // and the tenth brings the look that finds the file.
    home.advance(std::chrono::seconds(9));
    EXPECT_EQ(model->phase().kind, PhaseKind::noDatabase) << "the watch looks again only after 10 seconds";
    home.advance(std::chrono::seconds(1));
    EXPECT_EQ(model->phase().kind, PhaseKind::ready);
    EXPECT_FALSE(model->conversations().empty());
}

TEST_F(ModelStartTest, UnsupportedAndFailedLoads)
{
    {
        // The fixture goes at the end of this block, before a model opens the file. The schema
        // lacks one table, which gives exactly one problem.
        sample::Fixture fixture(home.chatDB());
        fixture.exec("DROP TABLE chat_handle_join");
    }
    auto model = home.makeModel();
    model->start();
    home.settle();
    ASSERT_EQ(model->phase().kind, PhaseKind::unsupported);
    ASSERT_EQ(model->phase().problems.size(), 1u);
    EXPECT_EQ(model->phase().problems.front().description(), "chat_handle_join (missing table)");

    std::filesystem::remove(home.chatDB());
    writeFile(home.chatDB(), std::string(4096, 'x'));
    model = home.makeModel();
    model->start();
    home.settle();
    EXPECT_EQ(model->phase().kind, PhaseKind::failed) << model->phase().text();
    EXPECT_FALSE(model->phase().message.empty());
}

// A file that holds no database at all (a copy cut short before its header, another file
// named chat.db) fails the load; the screen keeps the error's own words and adds what the
// Refresh notice says will help with damaged files, which waiting does not mend.
TEST_F(ModelStartTest, AFileThatIsNoDatabaseSaysWhatWillHelp)
{
    // Neither file begins with SQLite's header string. The second matches it for 13 bytes, but has
    // zeros where the string goes on with a space and a 3; SQLite reports such a file as error 26.
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"letters only", std::string(4096, 'x')},
        {"a header cut off", std::string("SQLite format") + std::string(90, '\0')},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        std::filesystem::remove(home.chatDB());
        writeFile(home.chatDB(), file.bytes);
        const auto model = home.makeModel();
        model->start();
        home.settle();
        ASSERT_EQ(model->phase().kind, PhaseKind::failed) << model->phase().text();
        const std::string& message = model->phase().message;
        EXPECT_NE(message.find("file is not a database (SQLite error 26)"), std::string::npos) << message;
        EXPECT_NE(message.find(SqliteError::damagedFilesHelp), std::string::npos) << message;
        EXPECT_NE(AppModel::listDamaged().find(SqliteError::damagedFilesHelp), std::string::npos);
    }
}

TEST_F(ModelStartTest, AFailedReloadKeepsTheEarlierList)
{
    home.generate();
    const auto model = home.makeModel();
    model->start();
    home.settle();
    // A copy, so the comparison after the second start is with the list as it was, whatever the
    // model does with its own.
    const std::vector<Conversation> loaded = model->conversations();
    ASSERT_FALSE(loaded.empty());
    execSql(home.chatDB(), "DROP TABLE chat_handle_join");
    model->start();
    home.settle();
    EXPECT_EQ(model->phase().kind, PhaseKind::unsupported);
    EXPECT_EQ(model->conversations(), loaded);
}

TEST_F(ModelStartTest, TwoQuickStartsLoadOnce)
{
    home.generate();
    const auto model = home.makeModel();
    // Counts how often the model enters the loading phase, so a second load would show even if it
    // ended in the same list.
    int loads = 0;
    QObject::connect(model.get(), &AppModel::phaseChanged, model.get(), [&] {
        if (model->phase().is(PhaseKind::loadingConversations))
            ++loads;
    });
    bool secondReturned = false;
    model->start();
    // A start that finds another under way does not wait for it: its callback runs before
    // home.settle() has let the load finish, so the callback does not mean that the list is ready.
    model->start([&] { secondReturned = true; });
    EXPECT_TRUE(secondReturned) << "the second call returns at once";
    home.settle();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(model->phase().kind, PhaseKind::ready);
}

TEST_F(ModelStartTest, AGroupMergeChangeDuringAStartLoadsAgainAfterIt)
{
    home.generate();
    const auto model = home.makeModel();
    // Holds the merge setting as each load begins. The first entry is true because that load had
    // already begun when the setter ran; the second is the reload that picks up the new value.
    std::vector<bool> mergedAtLoad;
    QObject::connect(model.get(), &AppModel::phaseChanged, model.get(), [&] {
        if (model->phase().is(PhaseKind::loadingConversations))
            mergedAtLoad.push_back(model->mergeChangedMembership());
    });
    model->start();
    ASSERT_TRUE(model->isStarting());
    model->setMergeChangedMembership(false);
    home.settle();
    EXPECT_EQ(mergedAtLoad, (std::vector<bool>{true, false}));
    EXPECT_EQ(model->phase().kind, PhaseKind::ready);

    // The value is already false, so the count of loads must stay at two.
    model->setMergeChangedMembership(false);
    home.settle();
    EXPECT_EQ(mergedAtLoad.size(), 2u) << "setting the value it has reloads nothing";
}

TEST(CompletenessTest, TheRuleAtItsEdges)
{
    const Date now{1'800'000'000.0};
    const double day = 86'400;
    const auto ago = [&](double seconds) { return std::optional<Date>(Date{now.unixSeconds - seconds}); };
    struct Case {
        size_t conversations;
        std::optional<Date> oldest;
        std::optional<Date> newest;
        Completeness expected;
    };
    // No conversations gives empty whatever the dates say, and a missing bound gives full. The row
    // with the oldest 10 days back and the newest 40 breaks both limits and gives shallowFloor, so
    // that limit is judged first. Thirty days exactly passes on either side: an oldest message one
    // second younger is too shallow, and a newest one a second older is stale.
    const std::vector<Case> cases{
        {0, ago(400 * day), ago(day), Completeness::empty()},
        {3, std::nullopt, ago(day), Completeness::full()},
        {3, ago(400 * day), std::nullopt, Completeness::full()},
        {3, ago(10 * day), ago(40 * day), Completeness::sparse(Completeness::SparseReason::shallowFloor)},
        {3, ago(30 * day), ago(day), Completeness::full()},
        {3, ago(30 * day - 1), ago(day), Completeness::sparse(Completeness::SparseReason::shallowFloor)},
        {3, ago(365 * day), ago(31 * day), Completeness::sparse(Completeness::SparseReason::staleNewest)},
        {3, ago(365 * day), ago(30 * day), Completeness::full()},
        {3, ago(365 * day), ago(30 * day + 1), Completeness::sparse(Completeness::SparseReason::staleNewest)},
    };
    // The loop variable refers into the vector, so its address minus the start of the data is the
    // row number printed on failure.
    for (const Case& c : cases)
        EXPECT_EQ(Completeness::judge(c.conversations, c.oldest, c.newest, now), c.expected)
            << "case " << (&c - cases.data()) << " gave " << Completeness::judge(c.conversations, c.oldest, c.newest, now).text();
}

TEST_F(ModelStartTest, AStaleHistoryShowsTheBannerUntilDismissed)
{
    home.generate();
    // Four billion seconds after 1970 falls in 2096, which puts the newest sample message far
    // beyond the 30-day limit.
    home.scheduler.setDate(Date{4'000'000'000.0});
    const auto model = home.makeModel();
    model->start();
    home.settle();
    EXPECT_EQ(model->listCompleteness(), Completeness::sparse(Completeness::SparseReason::staleNewest));
    EXPECT_TRUE(model->showSparseBanner());
    model->dismissSparseBanner();
    EXPECT_FALSE(model->showSparseBanner());
    // The dismissal is written to the settings as well as changing what this model shows.
    EXPECT_EQ(home.settings.boolean("onboarding.sparseBannerDismissed"), true);
}

// Two threads that each wait, up to a bound, for the other to arrive; a wait that ends
// without the other means the two never ran at the same time.
class Meeting {
public:
    // The side is 0 or 1, and 1 - side is the other one. True means that the other side has
    // arrived; false means the wait ran out.
    bool arriveAndWait(int side)
    {
        std::unique_lock lock(mutex_);
        arrived_[side] = true;
        changed_.notify_all();
        // The wait releases the mutex, without which the other thread could not record its
        // arrival. The predicate is checked before sleeping, so whoever comes second returns at
        // once. The two minutes are real time, not the fake clock's.
        return changed_.wait_for(lock, std::chrono::minutes(2), [&] { return arrived_[1 - side]; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Never set back to false, so one object serves for one meeting only.
    bool arrived_[2] = {false, false};
};

// The date bounds are read while the list loads, on a connection of their own; when that
// read fails they come from the loaded connection. Either way the list and its completeness
// are what the loaded database gives.
TEST_F(ModelStartTest, TheDateBoundsAreReadBesideTheLoad)
{
    home.generate();
    // Far enough ahead that the history's newest message is stale, which bounds of nothing
    // would not show.
    home.scheduler.setDate(Date{4'000'000'000.0});
    std::vector<Conversation> expectedList;
    {
        const auto plain = home.makeModel();
        plain->start();
        home.settle();
        ASSERT_EQ(plain->phase().kind, PhaseKind::ready);
        // The list from an ordinary start, without the two hooks, is the measure for both cases
        // below.
        expectedList = plain->conversations();
    }

    struct Case {
        const char* name;
        bool readerFails;
    };
    for (const Case c : {Case{"read beside the load", false}, Case{"the reader fails", true}}) {
        SCOPED_TRACE(c.name);
        // A new one for each case, because its flags stay set. The hooks hold it by shared
        // pointer, as they live in home, outside this loop.
        auto meeting = std::make_shared<Meeting>();
        std::atomic<bool> loadSawReader{false};
        std::atomic<bool> readerSawLoad{false};
        std::atomic<int> reads{0};
        // The loader probes the file on its worker thread before it opens it; the start's own
        // probe runs on the main thread.
        home.probe = [&, meeting](const std::filesystem::path&) {
            // The main thread must not wait here: it would hold up the start and mark the loader's
            // side as arrived before the loader had run.
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                loadSawReader = meeting->arriveAndWait(0);
            return MessagesAccess::AccessProbe::ok;
        };
        home.dateBounds = [&, meeting, fails = c.readerFails](const std::filesystem::path& path) {
            ++reads;
            // Meeting comes before the throw, so the failing case also proves that the read and
            // the load overlapped.
            readerSawLoad = meeting->arriveAndWait(1);
            if (fails)
                throw SqliteError(5, "database is locked");
            // Opens a connection of its own on the path, apart from the one the load is making.
            return ChatDatabase(path).messageDateBounds();
        };
        const auto model = home.makeModel();
        model->start();
        home.settle();

        ASSERT_EQ(model->phase().kind, PhaseKind::ready);
        EXPECT_TRUE(loadSawReader.load()) << "the load did not run while the bounds were read";
        EXPECT_TRUE(readerSawLoad.load());
        // One read in both cases: after a failure the bounds come from the loaded connection, and
        // this reader is not asked again.
        EXPECT_EQ(reads.load(), 1);
        EXPECT_EQ(model->conversations(), expectedList);
        const ChatDatabase::DateBounds bounds = model->db()->messageDateBounds();
        ASSERT_TRUE(bounds.newest);
        EXPECT_EQ(model->listCompleteness(), Completeness::judge(expectedList.size(), bounds.oldest, bounds.newest,
                                                                 home.scheduler.currentDate()));
        // Checked against a fixed value too, because missing bounds would be judged full;
        // staleNewest shows that real dates reached the rule.
        EXPECT_EQ(model->listCompleteness(), Completeness::sparse(Completeness::SparseReason::staleNewest));
        // The hooks refer to locals of this round, so they are emptied before those go out of
        // scope.
        home.probe = {};
        home.dateBounds = {};
    }
}

// A database with message rows but no conversation yet: history still arriving.
class DownloadingTest : public ModelStartTest {
protected:
    void SetUp() override
    {
        sample::Fixture fixture(home.chatDB());
        // A single row numbered 5000, which the tests see as downloading(5000): progress follows
        // the highest ROWID, not the number of rows.
        fixture.exec("INSERT INTO message (ROWID, guid, date, is_from_me, handle_id) VALUES (5000, 'm5000', 0, 0, 0)");
    }
    void grow(int64_t rowid)
    {
        execSql(home.chatDB(), "INSERT INTO message (ROWID, guid, date, is_from_me, handle_id) VALUES (" +
                                   std::to_string(rowid) + ", 'm" + std::to_string(rowid) + "', 0, 0, 0)");
    }
};

TEST_F(DownloadingTest, ProgressCountsOnlyAboveTenRows)
{
    const auto model = home.makeModel();
    model->start();
    home.settle();
    ASSERT_EQ(model->phase(), ModelPhase::downloading(5000));
    grow(5010);
    home.advance(std::chrono::seconds(3));
    EXPECT_EQ(model->phase(), ModelPhase::downloading(5000)) << "ten rows more is a stall";
    // The comparison is with the last progress and not with the last look. From 5000 to 5011 is
    // eleven, which counts; measured from 5010 it would be one, and another stall.
    grow(5011);
    home.advance(std::chrono::seconds(3));
    EXPECT_EQ(model->phase(), ModelPhase::downloading(5011));
    // The stall count started again: 19 more stalls keep it downloading, the 20th ends it.
    home.advance(std::chrono::seconds(3 * 19), std::chrono::seconds(3));
    EXPECT_EQ(model->phase(), ModelPhase::downloading(5011));
    home.advance(std::chrono::seconds(3), std::chrono::seconds(3));
    EXPECT_EQ(model->phase().kind, PhaseKind::empty);
}

TEST_F(DownloadingTest, NineteenStallsAreToleratedTwentyAreNot)
{
    const auto model = home.makeModel();
    model->start();
    home.settle();
    // Steps of three seconds match the monitor's interval, so 57 seconds give 19 looks that find
    // nothing new. The look at 60 seconds is the twentieth, and it ends in empty although row 5000
    // is still there.
    home.advance(std::chrono::seconds(3 * 19), std::chrono::seconds(3));
    EXPECT_EQ(model->phase(), ModelPhase::downloading(5000));
    home.advance(std::chrono::seconds(3), std::chrono::seconds(3));
    EXPECT_EQ(model->phase().kind, PhaseKind::empty);
}

TEST_F(DownloadingTest, AConversationArrivingEndsInReady)
{
    const auto model = home.makeModel();
    model->start();
    home.settle();
    {
        // All the rows are in place before the clock moves, so the next look finds the
        // conversation complete. The join rows matter: message 5000 has none, which is why it
        // never made a conversation.
        Sql db(home.chatDB());
        db.exec("INSERT INTO handle (ROWID, id, service) VALUES (1, '+14155550111', 'iMessage')");
        db.exec("INSERT INTO chat (ROWID, guid, style, chat_identifier, service_name) VALUES (1, 'iMessage;-;+14155550111', 45, '+14155550111', 'iMessage')");
        db.exec("INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (1, 1)");
        db.exec("INSERT INTO message (ROWID, guid, text, date, is_from_me, handle_id) VALUES (6000, 'm6000', 'hello', 700000000, 0, 1)");
        db.exec("INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, 6000)");
    }
    home.advance(std::chrono::seconds(3));
    EXPECT_EQ(model->phase().kind, PhaseKind::ready);
    ASSERT_EQ(model->conversations().size(), 1u);
    EXPECT_EQ(model->selectedID(), model->conversations().front().id);
    EXPECT_FALSE(model->isIndexingContent());
}

TEST_F(DownloadingTest, AStartWhileMonitoringReplacesTheMonitor)
{
    const auto model = home.makeModel();
    model->start();
    home.settle();
    ASSERT_EQ(model->phase().kind, PhaseKind::downloading);
    // The one timer is the monitor's wait for its next look. If the second start left it running,
    // the count below would be two.
    ASSERT_EQ(home.scheduler.pendingTimers(), 1u);
    model->start();
    home.settle();
    EXPECT_EQ(model->phase(), ModelPhase::downloading(5000));
    EXPECT_EQ(home.scheduler.pendingTimers(), 1u) << "the first monitor's wait was cancelled";
}

TEST_F(ModelStartTest, AnEmptyDatabaseIsWatchedForMessages)
{
    { sample::Fixture fixture(home.chatDB()); }
    const auto model = home.makeModel();
    model->start();
    home.settle();
    ASSERT_EQ(model->phase().kind, PhaseKind::empty);
    // A message that belongs to no conversation, so the start run by the watch ends in downloading
    // rather than ready.
    execSql(home.chatDB(), "INSERT INTO message (ROWID, guid, date, is_from_me, handle_id) VALUES (7, 'm7', 0, 0, 0)");
    home.advance(std::chrono::seconds(10));
    EXPECT_EQ(model->phase(), ModelPhase::downloading(7)) << "the watch ran start() again";
}

TEST_F(ModelStartTest, OnePhaseChangeStartsOneWatch)
{
    const auto model = home.makeModel();
    model->setPhase(ModelPhase::of(PhaseKind::noDatabase));
    // Setting the same phase again must not add a second watch, so one sleeper is expected after
    // both calls.
    model->setPhase(ModelPhase::of(PhaseKind::noDatabase));
    home.settle();
    EXPECT_EQ(home.scheduler.sleepers(), 1u);
    // This phase has a watch of its own, so a count of one means that it took the place of the
    // earlier one.
    model->setPhase(ModelPhase::of(PhaseKind::empty));
    home.settle();
    EXPECT_EQ(home.scheduler.sleepers(), 1u) << "the first watch was cancelled";
}

}  // namespace
}  // namespace ostrel::test

namespace ostrel::test {
namespace {

// A database that is no file at all (a pipe, a folder, a link to one) is said to be what it
// is, at once and on every later look: it is not a copy under way.
TEST(ModelStartFileKindTest, APipeOrAFolderAtTheDatabaseIsSaidToBeOne)
{
    struct Case {
        const char* what;
        // The first path is where the database belongs; the second is a neighbour that holds the
        // target when the first is a link.
        std::function<void(const std::filesystem::path& at, const std::filesystem::path& beside)> make;
        const char* says;
    };
    // A failed ASSERT_ leaves only the lambda it stands in, not the whole test, and it needs that
    // lambda to return void.
    const Case cases[] = {
        {"a pipe", [](const auto& at, const auto&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "is a pipe, not a file"},
        {"a folder", [](const auto& at, const auto&) { std::filesystem::create_directory(at); }, "is a folder, not a file"},
        {"a link to a pipe",
         [](const auto& at, const auto& beside) {
             // The target is made before the link, so the link never points at nothing.
             ASSERT_EQ(::mkfifo(beside.c_str(), 0600), 0);
             std::filesystem::create_symlink(beside, at);
         },
         "is a pipe, not a file"},
        {"a link to a folder",
         [](const auto& at, const auto& beside) {
             std::filesystem::create_directory(beside);
             std::filesystem::create_directory_symlink(beside, at);
         },
         "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case, because the database path can hold only one of these at a
        // time.
        ModelHome home;
        // Neither mkfifo() nor create_directory() makes missing parents, so the folder has to
        // exist first.
        std::filesystem::create_directories(home.chatDB().parent_path());
        c.make(home.chatDB(), home.chatDB().parent_path() / "elsewhere");
        const std::unique_ptr<AppModel> model = home.makeModel();
        // Opening a pipe for reading normally blocks until a writer comes, so the model has to
        // learn what the path is without such an open, or the start could hang.
        model->start();
        home.settle();
        // Look 0 judges the start itself; the other three each follow one recheck interval, so the
        // message must survive repeated looks.
        for (int look = 0; look < 4; ++look) {
            EXPECT_EQ(model->phase().kind, PhaseKind::failed) << "look " << look;
            EXPECT_NE(model->phase().message.find(c.says), std::string::npos)
                << "look " << look << ": " << model->phase().message;
            home.advance(AppModel::failedFileRecheck);
        }
    }
}

}  // namespace
}  // namespace ostrel::test
