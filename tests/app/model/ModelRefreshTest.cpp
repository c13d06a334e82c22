#include "app/support/AppTestSupport.h"
#include "app/support/SqlFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QThread>

namespace ostrel::test {
namespace {

// A list as the sidebar shows it: each conversation's name and count.
std::vector<std::string> shownList(const std::vector<Conversation>& conversations)
{
    std::vector<std::string> shown;
    for (const Conversation& c : conversations)
        shown.push_back(c.displayName + " (" + std::to_string(c.messageCount) + ")");
    return shown;
}

Conversation conversation(const std::string& id, std::set<int64_t> chats)
{
    return Conversation{.id = id, .displayName = id, .chatIDs = std::move(chats), .messageCount = 1, .primaryIdentifier = id};
}

// A model over `home`, started and settled.
std::unique_ptr<AppModel> startedModel(ModelHome& home)
{
    std::unique_ptr<AppModel> model = home.makeModel();
    model->start();
    home.settle();
    return model;
}

// The list `model` shows is the one the file at `home` holds now, as a model started on it loads.
void expectTheListAFreshLoadShows(ModelHome& home, const AppModel& model)
{
    const std::unique_ptr<AppModel> fresh = startedModel(home);
    ASSERT_EQ(fresh->phase().kind, ModelPhase::Kind::ready) << fresh->phase().message;
    EXPECT_EQ(shownList(model.conversations()), shownList(fresh->conversations()));
    EXPECT_EQ(model.conversations(), fresh->conversations());
}

TEST(FollowSelectionTest, KeepsFollowsOrDrops)
{
    const std::vector<Conversation> list{conversation("chat:a", {1, 2}), conversation("chat:b", {3}),
                                         conversation("chat:c", {4, 5})};
    struct Case {
        std::string id;
        std::optional<Conversation> previous;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"chat:b", conversation("chat:b", {9}), "chat:b"},                 // the id is still listed
        {"chat:old", conversation("chat:old", {5, 3}), "chat:b"},          // first in list order sharing a chat
        {"chat:old", conversation("chat:old", {4}), "chat:c"},
        {"chat:old", conversation("chat:old", {8}), std::nullopt},         // no chat shared
        {"chat:old", std::nullopt, std::nullopt},                          // nothing known of it
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppModel::followSelection(c.id, c.previous, list), c.expected) << "case " << (&c - cases.data());
}

class ModelRefreshTest : public ::testing::Test {
protected:
    void startReady(bool contacts = true)
    {
        home.generate(2000, contacts);
        if (!contacts)
            std::filesystem::remove(home.contactsFile());
        model = startedModel(home);
        ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    }
    void addMessage()
    {
        execSql(home.chatDB(),
                "INSERT INTO message (guid, text, date, is_from_me, handle_id) VALUES (lower(hex(randomblob(8))), 'x', 0, 1, 0)");
    }

    ModelHome home;
    std::unique_ptr<AppModel> model;
};

TEST_F(ModelRefreshTest, PollingRaisesTheBadgeUntilARefresh)
{
    startReady();
    model->startActivityPolling();
    home.advance(std::chrono::seconds(10));
    EXPECT_FALSE(model->hasNewActivity()) << "an unchanged database";
    addMessage();
    home.advance(std::chrono::seconds(9));
    EXPECT_FALSE(model->hasNewActivity()) << "the next poll is 10 seconds after the last";
    home.advance(std::chrono::seconds(1));
    EXPECT_TRUE(model->hasNewActivity());
    home.advance(std::chrono::seconds(10));
    EXPECT_TRUE(model->hasNewActivity()) << "the badge stays";

    model->refreshList();
    home.settle();
    EXPECT_FALSE(model->hasNewActivity());
    home.advance(std::chrono::seconds(10));
    EXPECT_FALSE(model->hasNewActivity()) << "the refresh took the new token as its baseline";

    model->stopActivityPolling();
    addMessage();
    home.advance(std::chrono::seconds(30));
    EXPECT_FALSE(model->hasNewActivity()) << "no poll after polling stopped";
}

TEST_F(ModelRefreshTest, PollsAndRefreshesOutsideReadyDoNothing)
{
    startReady();
    const std::vector<Conversation> list = model->conversations();
    model->setPhase(ModelPhase::of(ModelPhase::Kind::loadingConversations));
    addMessage();
    model->pollActivityOnce();
    model->refreshList();
    home.settle();
    EXPECT_FALSE(model->hasNewActivity());
    EXPECT_EQ(model->conversations(), list);
}

TEST_F(ModelRefreshTest, AContactsFileThatAppearsIsAdopted)
{
    const TempDir vcf;
    {
        ModelHome generator;
        generator.generate(2000, true);
        std::filesystem::copy_file(generator.contactsFile(), vcf / "contacts.vcf");
    }
    startReady(false);
    EXPECT_FALSE(model->contactsGranted());
    const std::string selected = model->selectedID().value_or("");
    const auto labelsBefore = model->resolvedLabels();
    const std::string titleBefore = model->selectedTitle();

    model->refreshList();
    home.settle();
    EXPECT_FALSE(model->contactsGranted()) << "no file: no grant, and none asked for";

    std::filesystem::copy_file(vcf / "contacts.vcf", home.contactsFile());
    int pageReads = 0;
    QObject::connect(model.get(), &AppModel::fullRecordsChanged, model.get(), [&] { ++pageReads; });
    model->refreshList();
    home.settle();
    EXPECT_TRUE(model->contactsGranted());
    EXPECT_FALSE(model->contacts().empty());
    EXPECT_NE(model->resolvedLabels(), labelsBefore);
    EXPECT_EQ(model->selectedID(), selected);
    EXPECT_GE(pageReads, 1) << "the open page was read again with the new names";
}

// Two refreshes whose index builds overlap: the first build, overtaken before it ends, never
// installs. The builds' pool is held busy until both have begun, so that the first cannot end
// before the second begins however the machine schedules them.
TEST_F(ModelRefreshTest, TwoQuickBuildsInstallOnce)
{
    startReady();
    int installs = 0;
    QObject::connect(model.get(), &AppModel::contentIndexChanged, model.get(), [&] { ++installs; });
    const int generation = model->indexGeneration();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    {
        // Let go of the pool however the test ends, so that the home's pools can wind down.
        const std::unique_ptr<std::promise<void>, void (*)(std::promise<void>*)> letGo(
            &release, [](std::promise<void>* held) { held->set_value(); });
        // More jobs than the pool has threads: every thread waits.
        for (int i = 0; i < std::max(2, QThread::idealThreadCount()); ++i)
            home.pools.run(Pools::Priority::utility, [released] { released.wait(); });
        model->refreshAll();
        model->refreshAll();
        const QDeadlineTimer deadline(60'000);
        while (model->indexGeneration() != generation + 2 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(model->indexGeneration(), generation + 2) << "both builds began";
    }
    home.settle();
    EXPECT_EQ(model->indexGeneration(), generation + 2);
    EXPECT_EQ(installs, 1);
    EXPECT_FALSE(model->isIndexingContent());
    EXPECT_FALSE(model->isRefreshing());
    ASSERT_TRUE(model->contentIndex());
    EXPECT_EQ(model->contentIndex()->size(), model->conversations().size());
}

TEST_F(ModelRefreshTest, IndexHoldsEveryMessageText)
{
    startReady();
    const Conversation& first = model->conversations().front();
    ASSERT_NE(model->db(), nullptr);
    const std::vector<std::string> texts = AppModel::decodeBodies(*model->db(), first, model->resolvedLabels());
    const ConversationContent& content = model->contentIndex()->at(first.id);
    EXPECT_EQ(content.messages, texts);
    EXPECT_EQ(content, ConversationContent(texts));
}

// What happens at the database's path while the list is on screen: new rows only raise the
// badge, anything that takes the loaded database away starts over into the screen for
// what is there now. The connection goes on reading the file it opened, so none of this
// shows without looking at the path.
TEST(ModelPollTest, APollLooksAtWhatIsAtThePath)
{
    using Path = std::filesystem::path;
    const auto readBytes = [](const Path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto writeBytes = [](const Path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    const auto halve = [](const Path& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); };
    const auto renameColumn = [](const Path& path) {
        execSql(path, "ALTER TABLE message RENAME COLUMN is_from_me TO from_me");
    };
    // Another file made beside the database and renamed over it, as a copy lands.
    const auto swapIn = [](const Path& db, const std::function<void(const Path&)>& make) {
        const Path next = db.string() + ".next";
        std::filesystem::copy_file(db, next);
        make(next);
        std::filesystem::rename(next, db);
    };
    const std::string noise(8192, '\x17');
    // Another person's history written over the file, as `cp` does: the same file.
    const auto anotherHistory = [&](const Path& db) {
        ModelHome other;
        other.generate(2000, true, 2);
        writeBytes(db, readBytes(other.chatDB()));
    };
    // A file that ends short of what its header says is what a copy leaves until it ends:
    // the list stays, with the line saying the database is being replaced, until the file
    // has stayed so for as long as a copy's pause is waited for; then it is loaded as it is.
    const auto copyGivenUp = AppModel::failedFileRecheck * (AppModel::copyRestLooksTolerated + 2);
    const struct {
        const char* name;
        std::function<void(const Path& db)> change;
        ModelPhase::Kind phase;
        bool badge;
        bool replacing;
        ModelPhase::Kind thenPhase;
    } cases[] = {
        {"a new message",
         [](auto& db) {
             execSql(db, "INSERT INTO message (guid, text, date, is_from_me, handle_id) VALUES ('new', 'x', 0, 1, 0)");
         },
         ModelPhase::Kind::ready, true, false, ModelPhase::Kind::ready},
        {"removed", [](auto& db) { std::filesystem::remove(db); }, ModelPhase::Kind::noDatabase, false, false,
         ModelPhase::Kind::noDatabase},
        {"random bytes renamed over it", [&](auto& db) { swapIn(db, [&](auto& next) { writeBytes(next, noise); }); },
         ModelPhase::Kind::failed, false, false, ModelPhase::Kind::failed},
        {"its first half renamed over it", [&](auto& db) { swapIn(db, halve); }, ModelPhase::Kind::ready, false, true,
         ModelPhase::Kind::failed},
        {"a renamed column renamed over it", [&](auto& db) { swapIn(db, renameColumn); }, ModelPhase::Kind::unsupported,
         false, false, ModelPhase::Kind::unsupported},
        {"cut to its first half in place", halve, ModelPhase::Kind::ready, false, true, ModelPhase::Kind::failed},
        {"overwritten in place",
         [&](auto& db) { writeBytes(db, std::string(readBytes(db).size(), '\x17')); }, ModelPhase::Kind::failed, false,
         false, ModelPhase::Kind::failed},
        {"a column renamed in place", renameColumn, ModelPhase::Kind::unsupported, false, false,
         ModelPhase::Kind::unsupported},
        {"another history written over it in place", anotherHistory, ModelPhase::Kind::ready, false, false,
         ModelPhase::Kind::ready},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHome home;
        home.generate(2000, true);
        const std::unique_ptr<AppModel> model = startedModel(home);
        ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
        const std::vector<std::string> list = shownList(model->conversations());
        model->startActivityPolling();
        c.change(home.chatDB());
        home.advance(std::chrono::seconds(10));
        EXPECT_EQ(model->phase().kind, c.phase) << model->phase().message;
        EXPECT_EQ(model->hasNewActivity(), c.badge);
        EXPECT_EQ(model->databaseBeingReplaced(), c.replacing);
        if (c.replacing)
            EXPECT_EQ(shownList(model->conversations()), list);
        else if (c.phase == ModelPhase::Kind::ready)
            expectTheListAFreshLoadShows(home, *model);
        home.advance(copyGivenUp);
        EXPECT_EQ(model->phase().kind, c.thenPhase) << "then: " << model->phase().message;
        EXPECT_NE(model->phase(), ModelPhase::failed(std::string(AppModel::copyUnderWay)))
            << "a copy that stopped is shown as the file it left";
        EXPECT_FALSE(model->databaseBeingReplaced()) << "then";
    }
}

// The list refreshed on activation after another history was written over the file in
// place is that history's, loaded as at start, not the old list over the new rows.
TEST(ModelPollTest, ARefreshLoadsAReplacedDatabaseAfresh)
{
    ModelHome home;
    home.generate(2000, true);
    const std::unique_ptr<AppModel> model = startedModel(home);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    {
        ModelHome other;
        other.generate(2000, true, 2);
        test::writeFile(home.chatDB(), test::readFile(other.chatDB()));
    }
    model->refreshList();
    home.settle();
    EXPECT_EQ(model->phase().kind, ModelPhase::Kind::ready) << model->phase().message;
    expectTheListAFreshLoadShows(home, *model);
}

}  // namespace
}  // namespace ostrel::test

namespace ostrel::test {
namespace {

// Another history copied slowly over the file in place, as `cp` writes a large file: the
// file emptied, then written in pieces. While it is written the list and the open page stay
// as they were, with a line saying the database is being replaced (not what SQLite makes of
// part of a file), through polls and the user's refresh alike; once the new file is whole,
// it is loaded afresh.
TEST(ModelPollTest, ACopyWrittenOverTheFileKeepsThePageUntilItIsWhole)
{
    ModelHome home;
    home.generate(2000, true);
    const std::unique_ptr<AppModel> model = startedModel(home);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    const std::string open = model->conversations().front().id;
    model->select(open);
    home.settle();
    const std::vector<std::string> list = shownList(model->conversations());
    const std::vector<MessageRecord> page = model->fullRecords();
    ASSERT_FALSE(page.empty());
    model->startActivityPolling();
    ModelHome other;
    other.generate(3000, true, 2);
    const std::vector<uint8_t> copy = test::readFile(other.chatDB());
    std::ofstream target(home.chatDB(), std::ios::binary | std::ios::trunc);
    const size_t piece = copy.size() / 4;
    const auto writePiece = [&](size_t index) {
        const size_t end = index == 3 ? copy.size() : (index + 1) * piece;
        target.write(reinterpret_cast<const char*>(copy.data() + index * piece),
                     static_cast<std::streamsize>(end - index * piece));
        target.flush();
    };
    const auto expectKept = [&](const std::string& when) {
        EXPECT_EQ(model->phase().kind, ModelPhase::Kind::ready) << when << ": " << model->phase().message;
        EXPECT_TRUE(model->databaseBeingReplaced()) << when;
        EXPECT_EQ(shownList(model->conversations()), list) << when;
        EXPECT_EQ(model->selectedID(), std::optional<std::string>(open)) << when;
        EXPECT_EQ(model->fullRecords(), page) << when;
        EXPECT_EQ(model->exportNotice(), std::nullopt) << when;
    };
    writePiece(0);
    home.advance(std::chrono::seconds(10));
    expectKept("the first piece");
    for (size_t index = 1; index < 4; ++index) {
        writePiece(index);
        if (index == 2) {
            model->refreshAll();
            home.settle();
        }
        home.advance(AppModel::failedFileRecheck);
        expectKept("piece " + std::to_string(index));
    }
    target.close();
    home.advance(std::chrono::seconds(4));
    EXPECT_EQ(model->phase().kind, ModelPhase::Kind::ready) << model->phase().message;
    EXPECT_FALSE(model->databaseBeingReplaced());
    expectTheListAFreshLoadShows(home, *model);
}

// The same people and chats with another history copied over the file in place at once,
// as a plain `cp` does: after a refresh the list and the open page both show the new file,
// as a model that loads it afresh shows it.
TEST(ModelPollTest, ACopyOfTheSameDatabaseInPlaceIsReadWhole)
{
    ModelHome home;
    home.generate(2000, true, 7);
    const std::unique_ptr<AppModel> model = startedModel(home);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    const std::string open = model->conversations().front().id;
    model->select(open);
    home.settle();
    const std::vector<MessageRecord> before = model->fullRecords();
    ModelHome later;
    later.generate(3600, false, 7);
    test::writeFile(home.chatDB(), test::readFile(later.chatDB()));

    model->refreshAll();
    home.settle();
    const std::unique_ptr<AppModel> fresh = startedModel(home);
    ASSERT_EQ(fresh->phase().kind, ModelPhase::Kind::ready);
    fresh->select(open);
    home.settle();
    ASSERT_NE(fresh->fullRecords(), before) << "the two files must differ for the test to tell them apart";
    EXPECT_EQ(shownList(model->conversations()), shownList(fresh->conversations()));
    EXPECT_EQ(model->selectedID(), std::optional<std::string>(open));
    EXPECT_EQ(model->fullRecords(), fresh->fullRecords()) << "the page is the new file's, as the list is";
    EXPECT_EQ(model->exportNotice(), std::nullopt);
}

// A list that cannot be read again leaves the open page as it was too, so that the two
// never show two states of the database, and the user's refresh says so.
TEST(ModelPollTest, WhenTheListCannotBeReadThePageStaysAsItWasToo)
{
    ModelHome home;
    home.generate(2000, true);
    const std::unique_ptr<AppModel> model = startedModel(home);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    const Conversation open = model->conversations().front();
    model->select(open.id);
    home.settle();
    const std::vector<std::string> list = shownList(model->conversations());
    const std::vector<MessageRecord> page = model->fullRecords();
    // A new message in the open conversation, and a table the list reads gone.
    const int64_t chat = *open.chatIDs.begin();
    execSql(home.chatDB(),
            "INSERT INTO message (guid, text, date, is_from_me, handle_id) VALUES (lower(hex(randomblob(8))), "
            "'after the list', 800000000000000000, 1, 0);"
            "INSERT INTO chat_message_join (chat_id, message_id) VALUES (" +
                std::to_string(chat) + ", last_insert_rowid());"
                                       "DROP TABLE chat_handle_join;");

    model->refreshAll();
    home.settle();
    EXPECT_EQ(shownList(model->conversations()), list);
    EXPECT_EQ(model->fullRecords(), page) << "the page was read from a state the list does not show";
    EXPECT_EQ(model->exportNotice(), std::optional<std::string>(AppModel::listNotRefreshed));
    EXPECT_FALSE(model->isRefreshing());
}

// Writes `sql` as the Messages application does while it runs: into chat.db-wal, which it
// leaves as it is on closing.
void writeIntoTheLog(const std::filesystem::path& db, const std::string& sql)
{
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(writer);
    sqlite3_close(writer);
}

// chat.db-wal cut in half while the window is open (a copy of the files that stopped part
// way): the user's refresh reads what is there as a fresh start reads it, list and page.
TEST(ModelPollTest, ARefreshReadsALogCutShortAsAFreshStartDoes)
{
    ModelHome home;
    home.generate(2000, true);
    execSql(home.chatDB(), "PRAGMA journal_mode=WAL");
    std::unique_ptr<AppModel> first = startedModel(home);
    ASSERT_EQ(first->phase().kind, ModelPhase::Kind::ready);
    const std::string chat = std::to_string(*first->conversations().front().chatIDs.begin());
    first.reset();
    for (int transaction = 0; transaction < 20; ++transaction) {
        std::string sql = "BEGIN;";
        for (int i = 0; i < 50; ++i)
            sql += "INSERT INTO message (guid, text, date, is_from_me, handle_id) VALUES (lower(hex(randomblob(8))), "
                   "'in the log', 800000000000000000, 1, 0);"
                   "INSERT INTO chat_message_join (chat_id, message_id) VALUES (" + chat + ", last_insert_rowid());";
        writeIntoTheLog(home.chatDB(), sql + "COMMIT;");
    }
    const std::unique_ptr<AppModel> model = startedModel(home);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    // The conversation that holds the messages in the log.
    const Conversation open = model->conversations().front();
    ASSERT_GT(open.messageCount, 1000);
    model->select(open.id);
    home.settle();
    const size_t before = model->fullRecords().size();

    const std::filesystem::path log = home.chatDB().string() + "-wal";
    std::filesystem::resize_file(log, std::filesystem::file_size(log) / 2);
    model->refreshAll();
    home.settle();

    EXPECT_EQ(model->exportNotice(), std::nullopt);
    const std::unique_ptr<AppModel> fresh = startedModel(home);
    ASSERT_EQ(fresh->phase().kind, ModelPhase::Kind::ready) << fresh->phase().message;
    fresh->select(open.id);
    home.settle();
    ASSERT_LT(fresh->fullRecords().size(), before) << "the cut must take messages away for the test to tell";
    EXPECT_EQ(shownList(model->conversations()), shownList(fresh->conversations()));
    EXPECT_EQ(model->fullRecords(), fresh->fullRecords());
}

// Another copy of chat.db written over it while the old chat.db-wal still held frames: the
// two files no longer belong together and are really damaged. The user's refresh keeps the
// list and the page and says what will help, which waiting does not; so does the failure
// screen of a fresh start.
TEST(ModelPollTest, ADatabaseCopiedOverItsOldLogSaysWhatWillHelp)
{
    ModelHome home;
    home.generate(2000, true);
    execSql(home.chatDB(), "PRAGMA journal_mode=WAL");
    std::string sql = "BEGIN;";
    for (int i = 0; i < 400; ++i)
        sql += "INSERT INTO message (guid, text, date, is_from_me, handle_id) VALUES (lower(hex(randomblob(8))), "
               "'in the log', 800000000000000000, 1, 0);"
               "INSERT INTO chat_message_join (chat_id, message_id) VALUES (1, last_insert_rowid());"
               "UPDATE chat SET display_name = lower(hex(randomblob(40))) WHERE ROWID = 1 + (" + std::to_string(i) +
               " % 5);";
    writeIntoTheLog(home.chatDB(), sql + "COMMIT;");
    const std::unique_ptr<AppModel> model = startedModel(home);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready) << model->phase().message;
    const std::vector<std::string> list = shownList(model->conversations());
    ModelHome other;
    other.generate(3000, true, 2);
    test::writeFile(home.chatDB(), test::readFile(other.chatDB()));

    model->refreshAll();
    home.settle();
    EXPECT_EQ(model->phase().kind, ModelPhase::Kind::ready) << model->phase().message;
    EXPECT_EQ(shownList(model->conversations()), list);
    EXPECT_EQ(model->exportNotice(), std::optional<std::string>(AppModel::listDamaged()));
    // A fresh start on the same files fails, and its screen says the same.
    const std::unique_ptr<AppModel> fresh = startedModel(home);
    ASSERT_EQ(fresh->phase().kind, ModelPhase::Kind::failed) << fresh->phase().message;
    EXPECT_NE(fresh->phase().message.find("copy the three files again together, from the same place"),
              std::string::npos)
        << fresh->phase().message;
}

// A load that failed on a file that then changes is made again: the screen never stays on
// an error that the file no longer has, nor moves while the file stays as it is.
TEST(ModelPollTest, AFailureIsLoadedAgainWhenTheFileChanges)
{
    ModelHome home;
    home.generate(2000, true);
    const std::vector<uint8_t> good = test::readFile(home.chatDB());
    test::writeFile(home.chatDB(), std::string(good.size(), '\x17'));
    const std::unique_ptr<AppModel> model = startedModel(home);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::failed);
    const ModelPhase shown = model->phase();
    home.advance(std::chrono::seconds(30));
    EXPECT_EQ(model->phase(), shown) << "the file stayed as it was";
    test::writeFile(home.chatDB(), good);
    home.advance(std::chrono::seconds(6));
    EXPECT_EQ(model->phase().kind, ModelPhase::Kind::ready) << model->phase().message;
}

// The program that writes the database at work on it as the model loads: its checkpoint
// holds the readers' locks of chat.db-shm past the reads' wait. The load's failure says so
// in the read's own words, never that a copy is under way, and the model loads again by
// itself a moment later, once the writer lets go.
TEST(ModelPollTest, ALoadTheWriterKeptOutIsMadeAgainByItself)
{
    ModelHome home;
    home.generate(2000, true);
    sqlite3* messages = nullptr;
    ASSERT_EQ(sqlite3_open_v2(home.chatDB().c_str(), &messages, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(messages, "PRAGMA journal_mode=WAL; SELECT count(*) FROM message", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string shm = home.chatDB().string() + "-shm";
    const int checkpointer = ::open(shm.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(checkpointer, 0);
    struct flock readers{};
    readers.l_type = F_WRLCK;
    readers.l_whence = SEEK_SET;
    readers.l_start = 123;  // the five readers' locks
    readers.l_len = 5;
    ASSERT_EQ(::fcntl(checkpointer, F_OFD_SETLK, &readers), 0);

    const std::unique_ptr<AppModel> model = startedModel(home);
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::failed);
    EXPECT_NE(model->phase(), ModelPhase::failed(std::string(AppModel::copyUnderWay)));
    EXPECT_EQ(model->phase().message.find("copied"), std::string::npos) << model->phase().message;
    EXPECT_NE(model->phase().message.find("try again in a moment"), std::string::npos) << model->phase().message;

    readers.l_type = F_UNLCK;
    ASSERT_EQ(::fcntl(checkpointer, F_OFD_SETLK, &readers), 0);
    home.advance(std::chrono::seconds(3));
    EXPECT_EQ(model->phase().kind, ModelPhase::Kind::ready) << model->phase().message;
    ::close(checkpointer);
    sqlite3_close(messages);
}

}  // namespace
}  // namespace ostrel::test
