/*
 * Sends command lines through EntryForwarding::run and checks what comes back and what the
 * instance received. A status in the result means the command is settled, with its output in out
 * and err; no status means the application has to run itself. Most tests go through
 * forwardToInstance(), which starts a real InstanceServer in a temporary runtime folder and
 * records its requests in received, so loops clear that list before each case. RawInstance takes
 * the server's place where the answer must be missing, malformed or a refusal. The last test reads
 * replies directly with InstanceWire, without a socket.
 */
#include "app/entry/EntryForwarding.h"
#include "app/entry/InstanceForwarder.h"
#include "app/intents/IntentCommandLine.h"
#include "app/intents/OstrelIntentError.h"
#include "app/platform/linux/InstanceFolder.h"
#include "app/platform/linux/InstanceServer.h"
#include "ostrelkit/platform/PrivateSocket.h"

#include "app/support/AppTestSupport.h"
#include "support/TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace ostrel;
using namespace std::chrono_literals;

namespace {

// What one run of the forwarder left behind. An empty status is not a failure: it says that
// nothing was settled here and the application should start.
struct Forwarded {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// A plain listening socket at `path`, user-only as the instance's is, served by `serve`
// for one connection.
class RawInstance {
public:
    RawInstance(const std::filesystem::path& path, std::function<void(int)> serve)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is held back from the copy, so the path
        // stays null-terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // The mode is set before listen, so no client can connect while the socket is still open
        // to others. The chain stops at the first failure and leaves bound_ false, which the tests
        // assert on before they forward anything.
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::chmod(path.c_str(), 0700) == 0 && ::listen(fd_, 1) == 0;
        // Started last, once fd_ and bound_ have their final values, so the two threads need no
        // lock for them. The thread holds this, so the object has to stay where it was built until
        // the destructor has joined it.
        server_ = std::thread([this, serve = std::move(serve)] {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client >= 0) {
                serve(client);
                ::close(client);
            }
        });
    }
    // Shutting the socket down wakes an accept that no client ever came to; without it join could
    // wait for ever. The descriptor is closed only after the join, so the thread cannot use a
    // number that has been given to something else.
    ~RawInstance()
    {
        ::shutdown(fd_, SHUT_RDWR);
        server_.join();
        ::close(fd_);
    }
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
    std::thread server_;
};

// Its cases spoil the socket or the folder in place, hence all of it is open to them.
class EntryForwardingTest : public ::testing::Test {
public:
    void SetUp() override
    {
        test::ensureApplication();
        // The folder has to exist before a test binds a plain socket in it, since bind does not
        // create folders.
        InstanceFolder::prepare(folder(), ::geteuid());
        environment.runtimeDir = runtimeText.c_str();
        environment.cwd = "/home/someone/work";
        environment.uid = ::geteuid();
    }

    std::filesystem::path folder() const { return runtime / "org.ostrel.Ostrel"; }
    std::filesystem::path socket() const { return folder() / InstanceFolder::socketName; }

    Forwarded forward(const std::vector<std::string>& arguments) const
    {
        Forwarded result;
        result.status = EntryForwarding::run(arguments, environment, result.out, result.err);
        return result;
    }

    // Forwards while a real instance server, answering with `reply`, serves.
    Forwarded forwardToInstance(const std::vector<std::string>& arguments, const InstanceReply& reply)
    {
        // Runs once for each request the server takes. The reply is captured by value and is the
        // same whatever was asked, so a test sees the relaying alone and needs no real
        // conversations.
        InstanceServer server(folder(), InstanceServer::Handler([this, reply](const InstanceRequest& request) {
            received.push_back(request);
            return reply;
        }));
        if (server.claim() != InstanceServer::Claim::serving)
            return {};
        // forward() waits for an answer that the server in this same process has to give, so
        // events are served meanwhile. The server lives only until this function returns, and the
        // next call starts a new one.
        return test::serveEventsWhile([&] { return forward(arguments); });
    }

    test::TempDir runtime;
    // A member and not a temporary, so the pointer SetUp takes with c_str() stays good for the
    // whole test. It is initialised from runtime and so must be declared after it.
    std::string runtimeText = runtime.path().string();
    EntryForwarding::Environment environment;
    std::vector<InstanceRequest> received;
};

}  // namespace

TEST_F(EntryForwardingTest, TheInstancesAnswerIsRelayedByteForByte)
{
    struct Case {
        std::vector<std::string> arguments;
        InstanceReply reply;
    };
    const Case cases[] = {
        {{"conversations", "--id", "chat1", "chat2"},
         {0, QStringLiteral("{\"id\":\"chat1\",\"name\":\"Zoë \\\"Z\\\"\"}\n{\"id\":\"chat2\",\"name\":\"🙂\"}\n"), {}}},
        {{"copy", "chat1", "--how-much", "lastMonth", "--which-ai", "claude"},
         {0, QStringLiteral("Copied your conversation with Ann. Paste it into AI.\n"), {}}},
        {{"open", "nowhere"}, {1, {}, QStringLiteral("That conversation isn't available.\n")}},
        {{"copy", "--bogus"}, {2, {}, QStringLiteral("ostrel: unknown option \"--bogus\" for copy\n")}},
        {{"--help"}, {0, QStringLiteral("Usage:\n\tostrel\n"), {}}},
        // A second plain start: the instance shows its window and says nothing.
        {{}, {0, {}, {}}},
        {{"frobnicate"}, {2, {}, QStringLiteral("ostrel: unknown command \"frobnicate\"\n")}},
    };
    for (const Case& item : cases) {
        received.clear();
        const Forwarded forwarded = forwardToInstance(item.arguments, item.reply);
        // The label guards against the plain start, whose argument list is empty and has no
        // front().
        ASSERT_EQ(forwarded.status, item.reply.status) << (item.arguments.empty() ? "" : item.arguments.front());
        EXPECT_EQ(forwarded.out, item.reply.out.toStdString());
        EXPECT_EQ(forwarded.err, item.reply.err.toStdString());
        // Exactly one request: the forwarder must not send a command twice. It is an assertion
        // because the lines below index received[0].
        ASSERT_EQ(received.size(), 1u);
        ASSERT_EQ(received[0].argv.size(), static_cast<qsizetype>(item.arguments.size()));
        for (size_t i = 0; i < item.arguments.size(); ++i)
            EXPECT_EQ(received[0].argv[static_cast<qsizetype>(i)].toStdString(), item.arguments[i]);
        EXPECT_EQ(received[0].cwd.toStdString(), "/home/someone/work");
    }
}

// `ostrel quick-copy`, `ostrel open` or a second `ostrel` started by the desktop hands the
// launcher's token to the instance, whose window is the one that takes the keyboard.
TEST_F(EntryForwardingTest, TheLaunchersActivationGoesToTheInstance)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string token;
        std::string startupId;
    };
    // Token alone, startup id alone, both, and neither. Each must arrive in its own field, and one
    // that is not given arrives as empty text.
    const Case cases[] = {
        {{"quick-copy"}, "gnome-shell/Ostrel/2346-1-host_TIME3411", ""},
        {{"open", "chat1"}, "", "gnome-shell-1234-host-ostrel-2_TIME98765"},
        {{}, "token", "startup_TIME1"},
        {{"quick-copy"}, "", ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.token + " " + item.startupId);
        received.clear();
        environment.activationToken = item.token;
        environment.startupId = item.startupId;
        const Forwarded forwarded = forwardToInstance(item.arguments, InstanceReply{});
        ASSERT_EQ(forwarded.status, 0);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].activationToken.toStdString(), item.token);
        EXPECT_EQ(received[0].startupId.toStdString(), item.startupId);
    }
}

TEST(EntryForwardingEnvironment, TakesTheLaunchersActivationFromTheProcess)
{
    ::setenv("XDG_ACTIVATION_TOKEN", "the-token", 1);
    ::setenv("DESKTOP_STARTUP_ID", "the-id_TIME5", 1);
    const EntryForwarding::Environment given = EntryForwarding::Environment::ofProcess();
    ::unsetenv("XDG_ACTIVATION_TOKEN");
    ::unsetenv("DESKTOP_STARTUP_ID");
    // Checked after the variables are unset, so the values must have been taken when ofProcess()
    // was called. The second call then finds neither variable and gives empty texts.
    EXPECT_EQ(given.activationToken, "the-token");
    EXPECT_EQ(given.startupId, "the-id_TIME5");
    const EntryForwarding::Environment none = EntryForwarding::Environment::ofProcess();
    EXPECT_EQ(none.activationToken, "");
    EXPECT_EQ(none.startupId, "");
}

// The instance's own socket and folder pass the forwarder's checks as they are made.
TEST_F(EntryForwardingTest, TheInstancesSocketIsPrivate)
{
    InstanceServer server(folder(), InstanceServer::Handler([](const InstanceRequest&) { return InstanceReply{}; }));
    ASSERT_EQ(server.claim(), InstanceServer::Claim::serving);
    EXPECT_TRUE(PrivateSocket::isPrivate(socket(), ::geteuid()));
    // The next user id stands for another user, so the test needs no second account.
    EXPECT_FALSE(PrivateSocket::isPrivate(socket(), ::geteuid() + 1));
}

// A socket that is not plainly this user's own gets nothing: the application runs instead.
TEST_F(EntryForwardingTest, ASocketNotPrivateToThisUserIsNotUsed)
{
    struct Case {
        const char* what;
        std::function<void(EntryForwardingTest&)> spoil;
    };
    const Case cases[] = {
        {"socket open to others", [](EntryForwardingTest& t) { ::chmod(t.socket().c_str(), 0777); }},
        {"socket open to the group", [](EntryForwardingTest& t) { ::chmod(t.socket().c_str(), 0770); }},
        {"folder open to others", [](EntryForwardingTest& t) { ::chmod(t.folder().c_str(), 0755); }},
        {"another user's", [](EntryForwardingTest& t) { t.environment.uid = ::geteuid() + 1; }},
        {"no runtime folder", [](EntryForwardingTest& t) { t.environment.runtimeDir = nullptr; }},
        {"a relative runtime folder", [](EntryForwardingTest& t) { t.environment.runtimeDir = "run/user"; }},
        {"the socket through a link",
         [](EntryForwardingTest& t) {
             // A renamed socket file still leads to the listening server, so a connection through
             // the link could succeed. The refusal must therefore come from the link itself.
             std::filesystem::rename(t.socket(), t.folder() / "elsewhere");
             std::filesystem::create_symlink(t.folder() / "elsewhere", t.socket());
         }},
        {"the folder through a link",
         [](EntryForwardingTest& t) {
             std::filesystem::rename(t.folder(), t.runtime / "real");
             std::filesystem::create_directory_symlink(t.runtime / "real", t.folder());
         }},
    };
    for (const Case& item : cases) {
        received.clear();
        // Earlier cases may have changed the runtime folder or the user id, so both are set again
        // before the server starts.
        environment.runtimeDir = runtimeText.c_str();
        environment.uid = ::geteuid();
        {
            InstanceServer server(folder(), InstanceServer::Handler([this](const InstanceRequest& request) {
                received.push_back(request);
                return InstanceReply{0, QStringLiteral("answered\n"), {}};
            }));
            ASSERT_EQ(server.claim(), InstanceServer::Claim::serving) << item.what;
            // Spoiled only after the claim, so that a live instance is there to answer and just
            // this one defect stands between it and the request.
            item.spoil(*this);
            const Forwarded forwarded = test::serveEventsWhile([&] { return forward({"copy", "chat1"}); });
            EXPECT_EQ(forwarded.status, std::nullopt) << item.what;
            EXPECT_EQ(forwarded.out, "") << item.what;
            // The handler would have recorded the request, so an empty list shows that nothing was
            // handed over, not merely that the answer was dropped.
            EXPECT_TRUE(received.empty()) << item.what;
        }
        // Put back for the next case.
        std::error_code ignored;
        // The folder comes first, because the paths cleaned below run through it. The link has to
        // go before the rename, as a folder cannot be renamed onto a link.
        if (std::filesystem::is_symlink(folder())) {
            std::filesystem::remove(folder());
            std::filesystem::rename(runtime / "real", folder());
        }
        std::filesystem::remove(socket(), ignored);
        std::filesystem::remove(folder() / "elsewhere", ignored);
        ::chmod(folder().c_str(), 0700);
    }
}

// No instance: nothing listens, or a socket was left by one that crashed.
TEST_F(EntryForwardingTest, WithoutAnInstanceTheApplicationRuns)
{
    // SetUp made the folder but no socket, so there is nothing to connect to.
    EXPECT_EQ(forward({"copy", "chat1"}).status, std::nullopt);
    EXPECT_EQ(forward({}).status, std::nullopt);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket().c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket file and closing the descriptor does not remove it, which leaves
    // what a crashed instance would.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ::chmod(socket().c_str(), 0700);
    // Makes sure the leftover passes the privacy check, so that the missing status below comes
    // from the connection that nobody accepts.
    ASSERT_TRUE(PrivateSocket::isPrivate(socket(), ::geteuid()));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"copy", "chat1"}, std::vector<std::string>{"conversations"}, std::vector<std::string>{}}) {
        const Forwarded forwarded = forward(arguments);
        EXPECT_EQ(forwarded.status, std::nullopt);
        EXPECT_EQ(forwarded.err, "");
    }
}

// Arguments larger than the instance accepts in one message: said to be too large, and
// nothing reaches the instance.
TEST_F(EntryForwardingTest, ARequestTooLargeIsSaidToBeSo)
{
    // The argument alone is 1,048,576 bytes, before the JSON around it is counted.
    const Forwarded forwarded = forwardToInstance({"copy", std::string(1024 * 1024, 'x')}, InstanceReply{0, {}, {}});
    // A status, unlike an empty one, settles the command: the application is not started to try it
    // again.
    EXPECT_EQ(forwarded.status, 1);
    EXPECT_EQ(forwarded.err, "ostrel: the request is too large\n");
    EXPECT_TRUE(received.empty());
}

// The program hands over the same actions the application serves, without loading Qt to
// read them: every form the help lists, and nothing else.
TEST_F(EntryForwardingTest, TheActionsHandedOverAreTheApplicationsOwn)
{
    // The two sides each have their own isAction, so every word is put to both; one that only a
    // single side knew would fail here.
    for (const char* action : {"conversations", "copy", "open", "quick-copy", "--help"}) {
        EXPECT_TRUE(EntryForwarding::isAction({action})) << action;
        EXPECT_TRUE(IntentCommandLine::isAction({QString::fromLatin1(action)})) << action;
        EXPECT_NE(IntentCommandLine::helpText().find(action), std::string::npos) << action;
    }
    // A near miss, an option that is no action, an unknown word and the empty argument.
    for (const char* other : {"quickcopy", "--background", "frobnicate", ""}) {
        EXPECT_FALSE(EntryForwarding::isAction({other})) << other;
        EXPECT_FALSE(IntentCommandLine::isAction({QString::fromLatin1(other)})) << other;
    }
}

// The background start is the application itself, even while an instance runs.
TEST_F(EntryForwardingTest, TheBackgroundStartIsNeverForwarded)
{
    const Forwarded forwarded = forwardToInstance({"--background"}, InstanceReply{0, {}, {}});
    // Had it been forwarded, the server's reply would have given status 0.
    EXPECT_EQ(forwarded.status, std::nullopt);
    EXPECT_TRUE(received.empty());
}

// An instance that takes the request and goes away, or answers with something that is no
// reply: an action is not sent again (it may have run), a second start opens the application.
TEST_F(EntryForwardingTest, AnInstanceThatDoesNotAnswer)
{
    // Takes the request off the socket before anything else happens, so the forwarder cannot tell
    // whether it was carried out. The content does not matter here.
    const auto readRequest = [](int client) {
        char buffer[4096];
        [[maybe_unused]] const ssize_t count = ::read(client, buffer, sizeof buffer);
    };
    // Swaps the four length bytes of an empty frame for 0x00100001, which read big-endian
    // announces 1,048,577 bytes, one more than 1024 * 1024. The size 4 is given because the first
    // byte is null and would otherwise end the text at once.
    const std::string tooLong = InstanceWire::frame("").replace(0, 4, std::string("\x00\x10\x00\x01", 4));
    const std::function<void(int)> instances[] = {
        readRequest,
        [&](int client) {
            readRequest(client);
            // The frame is sound but the JSON has no stdout or stderr, so it is not a reply.
            const std::string garbage = InstanceWire::frame("{\"status\":0}");
            // The forwarder may already have hung up; without MSG_NOSIGNAL the send could then
            // raise SIGPIPE and end the test program.
            [[maybe_unused]] const ssize_t sent = ::send(client, garbage.data(), garbage.size(), MSG_NOSIGNAL);
        },
        [&](int client) {
            readRequest(client);
            [[maybe_unused]] const ssize_t sent = ::send(client, tooLong.data(), tooLong.size(), MSG_NOSIGNAL);
        },
    };
    for (const auto& serve : instances) {
        for (const bool action : {true, false}) {
            // RawInstance leaves its socket file behind, and bind fails on a path that exists.
            // Each round needs a new instance, as one serves a single connection.
            std::filesystem::remove(socket());
            const RawInstance instance(socket(), serve);
            ASSERT_TRUE(instance.bound());
            const Forwarded forwarded = forward(action ? std::vector<std::string>{"copy", "chat1"} : std::vector<std::string>{});
            if (action) {
                EXPECT_EQ(forwarded.status, 1);
                // The application's own sentence for it.
                EXPECT_EQ(forwarded.err, OstrelIntentError::of(OstrelIntentError::Kind::appNotReady).message() + "\n");
            } else {
                EXPECT_EQ(forwarded.status, std::nullopt);
            }
            EXPECT_EQ(forwarded.out, "");
        }
    }
}

// An instance that has decided to quit says so instead of carrying the request out: the
// command is then the application's, which starts an instance of its own, and prints nothing
// of the refusal.
TEST_F(EntryForwardingTest, AnInstanceOnItsWayOutHandsTheRequestBack)
{
    // In the raw string the \n stays two characters, which the JSON reader turns into a line
    // break. The status 1 and the sentence are there to be held back.
    const std::string refusal =
        InstanceWire::frame(R"({"status":1,"stdout":"","stderr":"ostrel: Ostrel is quitting. Try again.\n","quitting":true})");
    for (const bool action : {true, false}) {
        SCOPED_TRACE(action ? "an action" : "a second start");
        std::filesystem::remove(socket());
        const RawInstance instance(socket(), [&](int client) {
            char buffer[4096];
            [[maybe_unused]] const ssize_t count = ::read(client, buffer, sizeof buffer);
            [[maybe_unused]] const ssize_t sent = ::send(client, refusal.data(), refusal.size(), MSG_NOSIGNAL);
        });
        ASSERT_TRUE(instance.bound());
        const Forwarded forwarded =
            forward(action ? std::vector<std::string>{"quick-copy"} : std::vector<std::string>{});
        // Actions and second starts fare alike here, unlike with a silent instance: the refusal
        // says that the request was not carried out, so running it again cannot do it twice.
        EXPECT_EQ(forwarded.status, std::nullopt);
        EXPECT_EQ(forwarded.out, "");
        EXPECT_EQ(forwarded.err, "");
    }
}

// A reply without the key counts as not quitting. A value of another type, such as 1 or "yes",
// makes the whole reply unreadable instead of being taken as true or false.
TEST(InstanceWireReply, QuittingIsReadOnlyAsTrueOrFalse)
{
    struct Case {
        const char* json;
        std::optional<bool> quitting;  // nothing: no reply at all
    };
    const Case cases[] = {
        {R"({"status":0,"stdout":"","stderr":""})", false},
        {R"({"status":1,"stdout":"","stderr":"","quitting":true})", true},
        {R"({"status":0,"stdout":"","stderr":"","quitting":false})", false},
        {R"({"status":0,"stdout":"","stderr":"","quitting":1})", std::nullopt},
        {R"({"status":0,"stdout":"","stderr":"","quitting":"yes"})", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ForwardedReply> reply = InstanceWire::reply(c.json);
        EXPECT_EQ(reply.has_value(), c.quitting.has_value()) << c.json;
        // Both are checked because the expectation above lets the loop go on after a mismatch, and
        // an empty optional must not be dereferenced.
        if (reply && c.quitting)
            EXPECT_EQ(reply->quitting, *c.quitting) << c.json;
    }
}
