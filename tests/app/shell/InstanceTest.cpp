#include "app/platform/linux/InstanceClient.h"
#include "app/platform/linux/InstanceFolder.h"
#include "app/platform/linux/InstanceServer.h"
#include "ostrelkit/platform/PrivateSocket.h"

#include "app/support/AppTestSupport.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ostrel;
using namespace std::chrono_literals;

namespace {

// Sends raw bytes as a client would and returns everything the server answers.
QByteArray exchangeRaw(const std::filesystem::path& socketPath, const QByteArray& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        [[maybe_unused]] const ssize_t sent = ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
        timeval timeout{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
            answer.append(buffer, count);
    }
    ::close(fd);
    return answer;
}

std::optional<InstanceReply> replyIn(const QByteArray& answer)
{
    if (answer.size() < 4 || answer.size() != 4 + static_cast<qsizetype>(InstanceFrame::length(answer.left(4))))
        return std::nullopt;
    return InstanceReply::fromJson(answer.mid(4));
}

class InstanceServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(QCoreApplication::instance(), nullptr); }

    test::TempDir folder;
    std::vector<InstanceRequest> received;
    InstanceServer::Handler echo = [this](const InstanceRequest& request) {
        received.push_back(request);
        if (request.argv.isEmpty())
            return InstanceReply{0, {}, {}};
        return InstanceReply{2, {}, QStringLiteral("unknown ") + request.argv.front() + QLatin1Char('\n')};
    };
};

}  // namespace

TEST(InstanceMessage, RequestsAndRepliesKeepTheirFields)
{
    const InstanceRequest request{{QStringLiteral("copy"), QStringLiteral("Zoë ✓")}, QStringLiteral("/home/a b")};
    EXPECT_EQ(InstanceRequest::fromJson(request.toJson()), request);
    InstanceRequest activating = request;
    activating.activationToken = QStringLiteral("gnome-shell/Ostrel/1-host_TIME42");
    activating.startupId = QStringLiteral("launcher-7_TIME42");
    EXPECT_EQ(InstanceRequest::fromJson(activating.toJson()), activating);
    EXPECT_FALSE(request.toJson().contains("activationToken")) << "a request without one is as it always was";
    EXPECT_EQ(InstanceRequest::fromJson(R"({"argv":[],"cwd":"/","activationToken":7})"), std::nullopt);
    const InstanceReply reply{2, QStringLiteral("out\n"), QStringLiteral("err\n")};
    EXPECT_EQ(InstanceReply::fromJson(reply.toJson()), reply);
}

TEST(InstanceMessage, AnythingElseIsNoMessage)
{
    const char* requests[] = {
        "", "not json", "[]", "{}", R"({"argv":"x","cwd":"/"})", R"({"argv":["a",1],"cwd":"/"})",
        R"({"argv":[],"cwd":5})", R"({"argv":[]})",
    };
    for (const char* json : requests)
        EXPECT_EQ(InstanceRequest::fromJson(json), std::nullopt) << json;
    const char* replies[] = {
        R"({"status":"0","stdout":"","stderr":""})", R"({"status":0.5,"stdout":"","stderr":""})",
        R"({"status":-1,"stdout":"","stderr":""})", R"({"status":0,"stdout":1,"stderr":""})", R"({"status":0})",
    };
    for (const char* json : replies)
        EXPECT_EQ(InstanceReply::fromJson(json), std::nullopt) << json;
}

TEST_F(InstanceServerTest, AnswersALaterProcessWithTheHandlersReply)
{
    InstanceServer server(folder.path(), echo);
    ASSERT_EQ(server.claim(), InstanceServer::Claim::serving);
    const auto shown = test::serveEventsWhile([&] { return InstanceClient::send(server.socketPath(), {{}, QStringLiteral("/tmp")}, 60s); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 0);
    const auto unknown =
        test::serveEventsWhile([&] { return InstanceClient::send(server.socketPath(), {{QStringLiteral("frobnicate")}, {}}, 60s); });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 2);
    EXPECT_EQ(unknown->err.toStdString(), "unknown frobnicate\n");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].cwd.toStdString(), "/tmp");
}

TEST_F(InstanceServerTest, ASecondClaimFindsTheFirstRunning)
{
    InstanceServer first(folder.path(), echo);
    ASSERT_EQ(first.claim(), InstanceServer::Claim::serving);
    InstanceServer second(folder.path(), echo);
    EXPECT_EQ(second.claim(), InstanceServer::Claim::anotherRuns);
}

TEST_F(InstanceServerTest, ALockWhoseOwnerCannotBeCheckedHereDoesNotLockOutThisOne)
{
    // Locks that name no process of this host: what a home folder shared between machines or
    // restored from a backup leaves, and what a write cut short leaves. Nobody here holds them.
    const struct {
        const char* what;
        const char* content;
    } left[] = {
        {"a process of another host", "4242\nostrel\nanother-host.example\n"},
        {"an empty lock", ""},
        {"a lock that names nothing", "not a lock file"},
    };
    for (const auto& item : left) {
        {
            std::ofstream file(folder / InstanceFolder::lockName, std::ios::trunc);
            file << item.content;
        }
        InstanceServer server(folder.path(), echo);
        ASSERT_EQ(server.claim(), InstanceServer::Claim::serving) << item.what;
        // The lock it took in that place keeps a second start of this host out.
        InstanceServer second(folder.path(), echo);
        EXPECT_EQ(second.claim(), InstanceServer::Claim::anotherRuns) << item.what;
    }
}

// Something else in the lock file's place keeps every start out, and no Ostrel runs: the
// start says which file it is and what is wrong with it, instead of waiting on an instance
// that does not exist. Nothing in that place is removed or followed.
TEST_F(InstanceServerTest, AnythingButAFileInTheLocksPlaceIsNamed)
{
    const std::filesystem::path lock = folder / InstanceFolder::lockName;
    const struct {
        const char* what;
        std::function<void()> make;
        const char* problem;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(lock); }, " is a folder, not a file"},
        {"a link to a file",
         [&] {
             std::ofstream(folder / "elsewhere") << "4242\nostrel\nhost\n";
             std::filesystem::create_symlink(folder / "elsewhere", lock);
         },
         " is a link, not a file"},
        {"a link to nothing", [&] { std::filesystem::create_symlink(folder / "nowhere", lock); },
         " is a link, not a file"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, " is a pipe or a device, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(lock);
        std::filesystem::remove(folder / "elsewhere");
        c.make();
        InstanceServer server(folder.path(), echo);
        EXPECT_EQ(server.claim(), InstanceServer::Claim::lockUnusable);
        EXPECT_EQ(server.lockProblem(),
                  "the lock file " + lock.string() + c.problem +
                      ". Ostrel keeps its lock there to start only once; remove what is there and start Ostrel again.");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(lock))) << "left as it was";
    }
    std::filesystem::remove_all(lock);
    InstanceServer server(folder.path(), echo);
    EXPECT_EQ(server.claim(), InstanceServer::Claim::serving) << "once it is gone";
}

TEST_F(InstanceServerTest, ASocketLeftByADeadInstanceIsReplaced)
{
    // A socket bound by a process that is gone, as a crash leaves it: nobody accepts on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (folder / "instance").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_EQ(InstanceClient::send(folder / "instance", {}, 1s), std::nullopt);

    InstanceServer server(folder.path(), echo);
    ASSERT_EQ(server.claim(), InstanceServer::Claim::serving);
    const auto reply = test::serveEventsWhile([&] { return InstanceClient::send(server.socketPath(), {}, 60s); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 0);
}

TEST_F(InstanceServerTest, MalformedAndOversizeRequestsGetAFailureReply)
{
    InstanceServer server(folder.path(), echo);
    ASSERT_EQ(server.claim(), InstanceServer::Claim::serving);
    QByteArray oversize(4, '\0');
    oversize[0] = 0x00;
    oversize[1] = 0x10;  // 1 MiB + 1
    oversize[2] = 0x00;
    oversize[3] = 0x01;
    const QByteArray inputs[] = {
        InstanceFrame::wrap("{not json"),
        InstanceFrame::wrap(R"({"argv":[1],"cwd":"/"})"),
        oversize,
    };
    for (const QByteArray& input : inputs) {
        const QByteArray answer = test::serveEventsWhile([&] { return exchangeRaw(server.socketPath(), input); });
        const auto reply = replyIn(answer);
        ASSERT_TRUE(reply) << input.left(40).toStdString();
        EXPECT_EQ(reply->status, 1);
        EXPECT_FALSE(reply->err.isEmpty());
    }
    EXPECT_TRUE(received.empty());
}

TEST_F(InstanceServerTest, AProcessOfAnotherUserIsNotAnswered)
{
    InstanceServer server(folder.path(), echo);
    server.setPeerCheck([](qintptr) { return false; });
    ASSERT_EQ(server.claim(), InstanceServer::Claim::serving);
    const auto reply = test::serveEventsWhile([&] { return InstanceClient::send(server.socketPath(), {}, 2s); });
    EXPECT_EQ(reply, std::nullopt);
    EXPECT_TRUE(received.empty());
}

TEST(InstanceServer, ThisProcessIsThisUser)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(InstanceServer::peerIsThisUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(InstanceServer::peerIsThisUser(-1));
}

TEST(InstanceFolder, LocatesTheRuntimeFolderElseAFolderOfTheUserInTemp)
{
    EXPECT_EQ(InstanceFolder::locate(std::string("/run/user/1000"), "/tmp", 1000), "/run/user/1000/org.ostrel.Ostrel");
    EXPECT_EQ(InstanceFolder::locate(std::nullopt, "/tmp", 1000), "/tmp/org.ostrel.Ostrel-1000");
    EXPECT_EQ(InstanceFolder::locate(std::string(""), "/tmp", 7), "/tmp/org.ostrel.Ostrel-7");
    EXPECT_EQ(InstanceFolder::locate(std::string("relative"), "/tmp", 7), "/tmp/org.ostrel.Ostrel-7");
}

TEST(InstanceFolder, MakesAPrivateFolderAndRefusesAnythingElse)
{
    const test::TempDir root;
    const unsigned me = ::geteuid();

    const auto made = root / "made";
    InstanceFolder::prepare(made, me);
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto open = root / "open";
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    InstanceFolder::prepare(open, me);
    ASSERT_EQ(::stat(open.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto link = root / "link";
    std::filesystem::create_directory_symlink(made, link);
    EXPECT_THROW(InstanceFolder::prepare(link, me), InstanceFolderError);

    const auto file = root / "file";
    test::writeFile(file, "x");
    EXPECT_THROW(InstanceFolder::prepare(file, me), InstanceFolderError);

    // Owned by this user, so another uid must refuse it.
    try {
        InstanceFolder::prepare(made, me + 1);
        FAIL() << "a folder of another user was accepted";
    } catch (const InstanceFolderError& error) {
        EXPECT_NE(std::string(error.what()).find("belongs to another user"), std::string::npos) << error.what();
    }
}

// Every client of the instance checks what the `ostrel` program checks before it writes a
// byte: a socket that is not plainly this user's gets nothing, and counts as no instance.
TEST_F(InstanceServerTest, TheClientWritesOnlyToASocketPrivateToThisUser)
{
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& socket)> spoil;
        uid_t uid = ::geteuid();
    };
    const std::filesystem::path runtime = folder / "runtime";
    const std::filesystem::path instanceFolder = runtime / "org.ostrel.Ostrel";
    const Case cases[] = {
        {"socket open to others", [](const auto& socket) { ::chmod(socket.c_str(), 0777); }},
        {"socket open to the group", [](const auto& socket) { ::chmod(socket.c_str(), 0770); }},
        {"folder open to others", [](const auto& socket) { ::chmod(socket.parent_path().c_str(), 0755); }},
        {"another user's", [](const auto&) {}, ::geteuid() + 1},
        {"the socket through a link",
         [](const auto& socket) {
             std::filesystem::rename(socket, socket.parent_path() / "elsewhere");
             std::filesystem::create_symlink(socket.parent_path() / "elsewhere", socket);
         }},
    };
    for (const Case& item : cases) {
        std::filesystem::remove_all(runtime);
        std::filesystem::create_directories(instanceFolder);
        ::chmod(instanceFolder.c_str(), 0700);
        received.clear();
        InstanceServer server(instanceFolder, echo);
        ASSERT_EQ(server.claim(), InstanceServer::Claim::serving) << item.what;
        item.spoil(server.socketPath());
        bool reached = true;
        const auto reply = test::serveEventsWhile(
            [&] { return InstanceClient::send(server.socketPath(), {{QStringLiteral("copy")}, QStringLiteral("/home")}, 2s, &reached, item.uid); });
        EXPECT_EQ(reply, std::nullopt) << item.what;
        EXPECT_FALSE(reached) << item.what;
        EXPECT_TRUE(received.empty()) << item.what;
    }
}

// The peer-credential check itself, on a connected pair whose both ends are this process: it
// passes the peer for this user only, and nothing for a descriptor that is no socket.
TEST(InstancePeer, OnlyAPeerOfTheGivenUserPasses)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const uid_t me = ::geteuid();
    struct Case {
        const char* what;
        int fd;
        uid_t uid;
        bool passes;
    };
    const Case cases[] = {
        {"this user's peer", pair[0], me, true},
        {"the other end", pair[1], me, true},
        {"another user asked for", pair[0], me + 1, false},
        {"root asked for by another user", pair[0], me == 0 ? 65534u : 0u, false},
        {"no socket", -1, me, false},
    };
    for (const Case& item : cases)
        EXPECT_EQ(PrivateSocket::peerIs(item.fd, item.uid), item.passes) << item.what;
    EXPECT_TRUE(InstanceServer::peerIsThisUser(pair[0]));
    EXPECT_FALSE(InstanceServer::peerIsThisUser(-1));
    ::close(pair[0]);
    ::close(pair[1]);
}

namespace {

// A forked child that is killed and reaped however the test ends.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The child's exit status once it has ended by itself, or -1 when it has not within a minute.
    int exitStatus()
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t pid_;
};

// One byte from `fd`, or none when the writer closed it or nothing came within a minute.
std::optional<char> readByte(int fd)
{
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 60000) != 1)
        return std::nullopt;
    char byte = 0;
    return ::read(fd, &byte, 1) == 1 ? std::optional<char>(byte) : std::nullopt;
}

}  // namespace

// A socket and folder of this user's, served by a process of another user's (as a socket
// bound by this user and handed to another can be): that process is never written to.
TEST(InstanceClient, AnInstanceOfAnotherUserIsNeverWrittenTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to start a server as another user";
    const test::TempDir folder;
    const std::filesystem::path socketPath = folder / "instance";
    int ready[2];
    int heard[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(heard, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(heard[0]);
        // Bound here as this user, listening as nobody: the peer's credentials are nobody's.
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(socketPath.c_str(), 0600) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
            ::listen(listener, 1) != 0)
            ::_exit(1);
        [[maybe_unused]] ssize_t n = ::write(ready[1], "r", 1);
        const int connection = ::accept(listener, nullptr, nullptr);
        const QByteArray answer = InstanceFrame::wrap(R"({"status":0,"stdout":"from nobody\n","stderr":""})");
        // The client may have hung up already: that is no reason to die of SIGPIPE.
        n = ::send(connection, answer.constData(), static_cast<size_t>(answer.size()), MSG_NOSIGNAL);
        char byte = 0;
        const ssize_t got = ::read(connection, &byte, 1);
        n = ::write(heard[1], got > 0 ? "y" : "n", 1);
        ::_exit(0);
    }
    Child child(pid);
    // Only the child holds the write ends now: a child that ends early closes them, and the
    // reads below end instead of waiting.
    ::close(ready[1]);
    ::close(heard[1]);
    const auto closeReadEnds = [&] {
        ::close(ready[0]);
        ::close(heard[0]);
    };
    const std::optional<char> started = readByte(ready[0]);
    if (started != 'r') {
        closeReadEnds();
        FAIL() << "the other user's server did not start (exit status " << child.exitStatus() << ")";
    }
    EXPECT_EQ(std::filesystem::status(folder.path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    bool reached = true;
    EXPECT_EQ(InstanceClient::send(socketPath, {{QStringLiteral("conversations")}, QStringLiteral("/home")}, 5s, &reached),
              std::nullopt);
    EXPECT_FALSE(reached);
    const std::optional<char> answer = readByte(heard[0]);
    closeReadEnds();
    ASSERT_TRUE(answer.has_value()) << "the other user's server never said what it heard";
    EXPECT_EQ(*answer, 'n') << "the request reached the other user's process";
    EXPECT_EQ(child.exitStatus(), 0);
}

// The moment an instance decides to quit, with a request already on its way: it is not
// carried out but answered that the instance quits, and the folder is free for the next one,
// which a later `ostrel` finds instead of the one going.
TEST_F(InstanceServerTest, AnInstanceThatDecidesToQuitHandsBackWhatIsOnItsWay)
{
    auto server = std::make_unique<InstanceServer>(folder.path(), echo);
    ASSERT_EQ(server->claim(), InstanceServer::Claim::serving);
    const std::filesystem::path path = server->socketPath();

    // Connected and written, but not yet seen by the instance's event loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QByteArray request = InstanceFrame::wrap(InstanceRequest{{QStringLiteral("quick-copy")}, {}}.toJson());
    ASSERT_EQ(::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL), request.size());

    server->retire();

    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t count = 0; (count = ::read(fd, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, count);
    ::close(fd);
    const std::optional<InstanceReply> reply = replyIn(answer);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->quitting);
    EXPECT_TRUE(received.empty()) << "nothing is carried out by an instance on its way out";

    EXPECT_FALSE(std::filesystem::exists(path)) << "a later ostrel finds no instance";
    bool reached = true;
    EXPECT_EQ(InstanceClient::send(path, {}, 2s, &reached), std::nullopt);
    EXPECT_FALSE(reached);
    InstanceServer next(folder.path(), echo);
    EXPECT_EQ(next.claim(), InstanceServer::Claim::serving) << "the next instance takes the folder while this one ends";
    server.reset();
    EXPECT_TRUE(std::filesystem::exists(path)) << "the one going leaves the next one's socket alone";
    const auto served = test::serveEventsWhile([&] { return InstanceClient::send(path, {}, 60s); });
    ASSERT_TRUE(served);
    EXPECT_FALSE(served->quitting);
    EXPECT_EQ(received.size(), 1u);
}

// A lock file this user may neither read nor write keeps every start out just as surely as
// a folder in its place: the start names it at once, rather than taking it for another
// Ostrel that is starting and does not answer.
TEST_F(InstanceServerTest, ALockFileThisUserCannotOpenIsNamed)
{
    const std::filesystem::path inner = folder / "runtime";
    std::filesystem::create_directory(inner);
    const std::filesystem::path lock = inner / InstanceFolder::lockName;
    std::ofstream(lock) << "4242\nostrel\nhost\n";
    ASSERT_EQ(::chmod(lock.c_str(), 0000), 0);
    const bool asRoot = ::geteuid() == 0;
    // Root may open any file: the case is a user's, so it runs as another user.
    if (asRoot) {
        ASSERT_EQ(::chmod(folder.path().c_str(), 0711), 0);
        ASSERT_EQ(::chown(inner.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
    }
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(said[0]);
        if (asRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(1);
        InstanceServer server(inner, InstanceServer::Handler([](const InstanceRequest&) { return InstanceReply{}; }));
        const InstanceServer::Claim claim = server.claim();
        const std::string answer = claim == InstanceServer::Claim::lockUnusable ? server.lockProblem()
                                                                                : "claim " + std::to_string(int(claim));
        [[maybe_unused]] const ssize_t n = ::write(said[1], answer.data(), answer.size());
        ::_exit(0);
    }
    Child child(pid);
    ::close(said[1]);
    std::string answer;
    for (std::optional<char> byte; (byte = readByte(said[0]));)
        answer += *byte;
    ::close(said[0]);
    EXPECT_EQ(child.exitStatus(), 0);
    EXPECT_EQ(answer, "the lock file " + lock.string() +
                          " cannot be opened (permission denied). Ostrel keeps its lock there to start only once; "
                          "remove what is there and start Ostrel again.");
    EXPECT_TRUE(std::filesystem::exists(lock)) << "left as it was";
}
