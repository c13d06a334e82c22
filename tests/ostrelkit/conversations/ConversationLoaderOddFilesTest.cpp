// Files that turn up at the database's place in real homes (a copy gone wrong, a link, a
// backup folder mounted read-only): each load ends at once in a sentence that says what
// is there, and the probe never asks for a permission that would not help.

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/messagesdb/MessagesAccess.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace ostrel;
using ostrel::test::TempDir;

namespace {

struct Answer {
    std::string probe;
    std::string sentence;  // the loader's error, or "(loaded)"
};

// The probe and the load in this process, on a thread of their own. A call that blocks
// (in open(2) on a FIFO, say) fails the case after a minute and is left behind: the bound is
// reached only by a call that blocks, never by a slow or busy machine.
std::optional<Answer> answerWithinAMinute(const std::filesystem::path& database)
{
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    std::thread([promise, database] {
        Answer result{std::string(MessagesAccess::name(MessagesAccess::probeChatDB(database))), "(loaded)"};
        try {
            ConversationLoader::load(GroupStitch::exact, {.database = database,
                                                          .contactsFile = database.parent_path() / "none.vcf",
                                                          .region = "US"});
        } catch (const std::exception& error) {
            result.sentence = error.what();
        }
        promise->set_value(std::move(result));
    }).detach();
    if (answer.wait_for(std::chrono::minutes(1)) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

// The same through ostrel-kit run as the unprivileged user nobody, for a case that root
// would pass by its privilege. A run that blocks is killed by its watchdog.
std::optional<Answer> answerAsNobody(const std::filesystem::path& database)
{
    const auto run = [&](const std::string& command) {
        return ostrel::test::runProgram("/usr/bin/timeout",
                                        {"--signal=KILL", "120", "/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                         "--clear-groups", OSTREL_KIT_PATH, command, database.string()});
    };
    const auto probe = run("probe");
    const auto load = run("load");
    if (probe.exitCode == 128 + SIGKILL || load.exitCode == 128 + SIGKILL)
        return std::nullopt;
    const auto line = [](std::string text) {
        if (text.ends_with('\n'))
            text.pop_back();
        return text;
    };
    return Answer{line(probe.out), load.exitCode == 0 ? "(loaded)" : line(load.err)};
}

void addConversation(sample::Fixture& f)
{
    const int64_t ann = f.addHandle({.id = "+15550000001"});
    f.addMessage({.text = "hi", .date = 1, .handleId = ann}, {f.addChat({.chatIdentifier = "+15550000001"}, {ann})});
}

void makeDatabase(const std::filesystem::path& path)
{
    sample::Fixture f(path);
    addConversation(f);
}

// A database in WAL mode whose messages are still in its log, copied as a backup that left
// chat.db-shm behind would copy it.
void makeCopyWithoutShm(const std::filesystem::path& path)
{
    TempDir scratch;
    sample::Fixture f(scratch / "chat.db");
    f.exec("PRAGMA journal_mode=WAL");
    addConversation(f);
    std::filesystem::copy_file(scratch / "chat.db", path);
    std::filesystem::copy_file(scratch / "chat.db-wal", path.string() + "-wal");
}

void makeReadOnly(const std::filesystem::path& folder)
{
    using std::filesystem::perms;
    std::filesystem::permissions(folder, perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
}

void makeFifo(const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << std::strerror(errno); }

// A socket file stays in the folder after its socket is closed.
void makeSocket(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    close(fd);
}

}  // namespace

TEST(ConversationLoader, OddFilesAtTheDatabasePathEndInASentence)
{
    TempDir temp;
    // Canonical, because the sentences about companion files name them where SQLite
    // would look: beside the file that links lead to.
    const std::filesystem::path dir = std::filesystem::canonical(temp.path());
    using std::filesystem::perms;
    // Passable for nobody, who runs the read-only case when the tests run as root.
    std::filesystem::permissions(dir, perms::owner_all | perms::group_exec | perms::others_exec);

    using Sentence = std::function<std::string(const std::string& database)>;
    const auto databaseIs = [](std::string kind) -> Sentence {
        return [kind](const std::string& db) {
            return "The Messages database at " + db + " is " + kind + ", not a file.";
        };
    };
    const Sentence noDatabase = [](const std::string& db) { return "There is no Messages database at " + db + "."; };
    const auto companionIsAPipe = [](std::string suffix) -> Sentence {
        return [suffix](const std::string& db) {
            return "The file " + db + suffix + " that goes with the Messages database is a pipe, not a regular file.";
        };
    };
    const auto databaseWithFifo = [](std::string suffix) {
        return [suffix](const std::filesystem::path& db) {
            makeDatabase(db);
            makeFifo(db.string() + suffix);
        };
    };
    const auto readOnlyCopyWithoutShm = [](const std::filesystem::path& db) {
        makeCopyWithoutShm(db);
        makeReadOnly(db.parent_path());
    };
    // An empty log beside a database in rollback mode: SQLite reads the database without it.
    const auto readOnlyStrayLog = [](const std::filesystem::path& db) {
        makeDatabase(db);
        test::writeFile(db.string() + "-wal", std::string());
        makeReadOnly(db.parent_path());
    };

    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path& database)> make;
        std::string probe;
        Sentence sentence;
        bool unprivileged = false;  // root passes by its privilege: run as nobody
    };
    const Case cases[] = {
        {"a FIFO", makeFifo, "ok", databaseIs("a pipe")},
        // Not an unsupported version of Messages, whatever SQLite makes of it.
        {"an empty file, as an interrupted copy leaves it",
         [](const auto& db) { test::writeFile(db, std::string()); }, "ok",
         [](const std::string& db) {
             return "The Messages database at " + db +
                    " is an empty file, as an interrupted copy leaves it; copy chat.db again.";
         }},
        {"a link to a device", [](const auto& db) { std::filesystem::create_symlink("/dev/zero", db); }, "ok",
         databaseIs("a device")},
        {"a folder", [](const auto& db) { std::filesystem::create_directory(db); }, "ok", databaseIs("a folder")},
        // Neither a socket nor a link loop can be opened at all, and no permission would change that.
        {"a socket", makeSocket, "noDatabase", noDatabase},
        {"a link loop", [](const auto& db) { std::filesystem::create_symlink(db.filename(), db); }, "noDatabase",
         noDatabase},
        {"a dangling link", [](const auto& db) { std::filesystem::create_symlink("gone.db", db); }, "noDatabase",
         noDatabase},
        // The log's index is kept in memory: nothing needs making beside the database.
        {"a read-only folder with chat.db-wal and no chat.db-shm", readOnlyCopyWithoutShm, "ok",
         [](const std::string&) { return "(loaded)"; }, true},
        {"a read-only folder with an empty chat.db-wal that SQLite does without", readOnlyStrayLog, "ok",
         [](const std::string&) { return "(loaded)"; }, true},
        {"a FIFO for chat.db-wal", databaseWithFifo("-wal"), "ok", companionIsAPipe("-wal")},
        {"a FIFO for chat.db-shm", databaseWithFifo("-shm"), "ok", companionIsAPipe("-shm")},
        {"a FIFO for chat.db-journal", databaseWithFifo("-journal"), "ok", companionIsAPipe("-journal")},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = dir / std::to_string(i);
        std::filesystem::create_directory(folder);
        const std::filesystem::path database = folder / "chat.db";
        c.make(database);

        const auto answer = c.unprivileged && geteuid() == 0 ? answerAsNobody(database) : answerWithinAMinute(database);
        std::filesystem::permissions(folder, perms::owner_all, std::filesystem::perm_options::add);
        if (!answer) {
            ADD_FAILURE() << "did not return";
            continue;
        }
        EXPECT_EQ(answer->probe, c.probe);
        EXPECT_EQ(answer->sentence, c.sentence(database.string()));
    }
}
