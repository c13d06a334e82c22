/*
 * Follows a command-line action from the client that forwards it to the instance that answers. The
 * first two tests use a real socket in a temporary folder with both ends in one process, so the
 * event loop has to turn while a client waits. The others replace the socket, the starting of an
 * instance and the clock with a script, so that retries and half a minute of trying pass at once.
 */
#include "app/platform/linux/InstanceClient.h"
#include "app/platform/linux/InstanceServer.h"
#include "app/shell/CommandLineClient.h"

#include "app/support/AppTestSupport.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

using namespace ostrel;
using namespace std::chrono_literals;

namespace {

InstanceRequest request(std::initializer_list<const char*> words)
{
    InstanceRequest made;
    for (const char* word : words)
        made.argv.append(QString::fromUtf8(word));
    made.cwd = QStringLiteral("/");
    return made;
}

TEST(InstanceServerAnswersLater, ALongActionDoesNotHoldUpTheNextRequest)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    const test::TempDir folder;
    // Keeping the reply here instead of calling it leaves the slow request unanswered until the
    // test chooses to finish it.
    std::vector<InstanceServer::Reply> held;
    InstanceServer server(folder.path(), InstanceServer::Responder([&held](const InstanceRequest& r, InstanceServer::Reply reply) {
        if (r.argv.value(0) == QLatin1String("slow"))
            held.push_back(std::move(reply));
        else
            reply({0, QStringLiteral("quick\n"), {}});
    }));
    ASSERT_EQ(server.claim(), InstanceServer::Claim::serving);

    // Sending blocks until the answer comes, so it runs on a thread of its own while this one
    // serves the server's events.
    auto slow = std::async(std::launch::async, [&server] {
        bool reached = false;
        auto reply = InstanceClient::send(server.socketPath(), request({"slow"}), 120s, &reached);
        return std::pair{reply, reached};
    });
    // The quick request may go out only once the slow one has reached the responder; otherwise it
    // could be served first and prove nothing.
    while (held.empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto quick = test::serveEventsWhile([&server] { return InstanceClient::send(server.socketPath(), request({"quick"}), 60s); });
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->out.toStdString(), "quick\n");
    EXPECT_NE(slow.wait_for(0s), std::future_status::ready) << "the slow action is still running";

    // Past the time a silent client is dropped: an answer in the making keeps its connection.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    held.front()({1, {}, QStringLiteral("done late\n")});
    // Events are served until the client is done; blocking in get() straight away could leave the
    // answer unsent.
    while (slow.wait_for(0s) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto [reply, reached] = slow.get();
    EXPECT_TRUE(reached);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->err.toStdString(), "done late\n");
}

TEST(InstanceServerAnswersLater, NobodyListeningIsToldFromAnInstanceGoneMidway)
{
    const test::TempDir folder;
    // Starts as true so that the check below shows the call itself cleared it.
    bool reached = true;
    EXPECT_EQ(InstanceClient::send(folder / "instance", request({"copy", "x"}), 1s, &reached), std::nullopt);
    EXPECT_FALSE(reached);

    std::unique_ptr<InstanceServer> server;
    // The pointer is declared first so that the responder can capture it. The reset waits for the
    // next turn of the event loop, because destroying the server at once would destroy the
    // responder while it is still running.
    server = std::make_unique<InstanceServer>(
        folder.path(), InstanceServer::Responder([&server](const InstanceRequest&, InstanceServer::Reply) {
            // The instance quits before it answers.
            QTimer::singleShot(0, [&server] { server.reset(); });
        }));
    ASSERT_EQ(server->claim(), InstanceServer::Claim::serving);
    // Copied now, since the server may be gone while the client is still at work.
    const std::filesystem::path socket = server->socketPath();
    const auto gone = test::serveEventsWhile([&socket] {
        bool got = false;
        auto reply = InstanceClient::send(socket, request({"copy", "x"}), 60s, &got);
        return std::pair{reply, got};
    });
    // No answer, yet reached: this is what tells an instance lost midway from nobody listening,
    // where both are negative.
    EXPECT_EQ(gone.first, std::nullopt);
    EXPECT_TRUE(gone.second);
}

// The client's side: scripted answers of the socket, and a clock that moves with each pause.
struct Script {
    // Not reached means nobody listens; reached without a reply means the instance went before it
    // answered.
    struct Attempt {
        bool reached = false;
        std::optional<InstanceReply> reply;
    };
    std::vector<Attempt> attempts;  // the last one repeats
    bool starts = true;
    int sent = 0;
    int started = 0;
    // Starts at the clock's zero, so the time a run took is this value less a default time point.
    std::chrono::steady_clock::time_point now{};

    CommandLineClient::Services services()
    {
        // The functions hold a pointer to this script, so it must outlive the client's run.
        return {
            .send = [this](const InstanceRequest&, std::chrono::milliseconds, bool* reached) {
                // The index stops at the last attempt: with three attempts, sends 0, 1 and 2 take
                // their own and send 3 takes number 2 again. The list must not be empty, or at()
                // throws.
                const Attempt& attempt = attempts.at(std::min<size_t>(sent, attempts.size() - 1));
                ++sent;
                *reached = attempt.reached;
                return attempt.reply;
            },
            .startInstance = [this] {
                // Counted before the outcome is known, so a start that fails counts as 1 too.
                ++started;
                return starts;
            },
            .pause = [this](std::chrono::milliseconds pause) { now += pause; },
            .now = [this] { return now; },
        };
    }
};

TEST(CommandLineClientTest, ActionsGoToTheInstanceStartingOneWhenNoneRuns)
{
    const InstanceReply copied{0, QStringLiteral("Copied your conversation with Ann. Paste it into Claude.\n"), {}};
    const std::string notReady = "Ostrel is still starting. Try again in a moment.\n";
    // What an instance that has decided to quit answers, having carried nothing out.
    InstanceReply quitting{1, {}, QStringLiteral("ostrel: Ostrel is quitting. Try again.\n")};
    // The flag marks the answer as one to try again after. In the quitting case below two such
    // answers are followed by nobody listening, one start and then the copy, and none of the
    // quitting text reaches the error output.
    quitting.quitting = true;
    struct Case {
        const char* name;
        InstanceRequest request;
        std::vector<Script::Attempt> attempts;
        bool starts;
        int status;
        std::string out;
        std::string err;
        int started;
    };
    // In the third-try case two sends find nobody, yet only one instance is started, not one for
    // each miss. An instance that went away after being reached is not replaced: its case expects
    // 0 starts.
    const std::vector<Case> cases{
        {"instance running", request({"copy", "chat:a"}), {{true, copied}}, true, 0, copied.out.toStdString(), "", 0},
        {"started, answers on the third try", request({"copy", "chat:a"}),
         {{false, {}}, {false, {}}, {true, copied}}, true, 0, copied.out.toStdString(), "", 1},
        {"started, never answers", request({"copy", "chat:a"}), {{false, {}}}, true, 1, "", notReady, 1},
        {"cannot be started", request({"copy", "chat:a"}), {{false, {}}}, false, 1, "", notReady, 1},
        {"instance went away", request({"copy", "chat:a"}), {{true, {}}}, true, 1, "", notReady, 0},
        {"instance quitting, a new one serves", request({"quick-copy"}),
         {{true, quitting}, {true, quitting}, {false, {}}, {true, copied}}, true, 0, copied.out.toStdString(), "", 1},
        {"usage error, nothing sent", request({"copy"}), {{true, copied}}, true, 2, "", "", 0},
        {"help, nothing sent", request({"--help"}), {{true, copied}}, true, 0, "", "", 0},
    };
    for (const Case& c : cases) {
        // A fresh script for each case, so the counts and the clock begin at zero.
        Script script{c.attempts, c.starts};
        std::string out;
        std::string err;
        const int status = CommandLineClient::run(c.request, script.services(), out, err);
        EXPECT_EQ(status, c.status) << c.name << ": " << err;
        EXPECT_EQ(script.started, c.started) << c.name;
        // The wording of help and usage is left open here: help, with status 0, must write to the
        // normal output and a usage error, with status 2, to the error output. The table's empty
        // strings are not expectations for these two, so the comparisons below are skipped.
        if (c.status == 2 || c.name == std::string("help, nothing sent")) {
            EXPECT_EQ(script.sent, 0) << c.name;
            EXPECT_FALSE((status == 0 ? out : err).empty()) << c.name;
            continue;
        }
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
    }

    // More than the instance accepts in one message is said to be too large, not sent, and
    // no instance is started for it.
    {
        const std::string huge(1024 * 1024, 'x');
        // The script would answer with success, so status 1 can only come from the client's own
        // check of the size.
        Script script{{{true, copied}}, true};
        std::string out;
        std::string err;
        EXPECT_EQ(CommandLineClient::run(request({"copy", huge.c_str()}), script.services(), out, err), 1);
        EXPECT_EQ(err, "ostrel: the request is too large\n");
        EXPECT_EQ(script.sent, 0);
        EXPECT_EQ(script.started, 0);
    }

    // Forwarding gives up after 30 seconds of trying.
    Script silent{{{false, {}}}, true};
    std::string out;
    std::string err;
    CommandLineClient::run(request({"open", "chat:a"}), silent.services(), out, err);
    // Only pauses move this clock, so a client that retried without pausing would never reach its
    // limit. The upper bound leaves the last pause less than a second to run over.
    EXPECT_GE(silent.now - std::chrono::steady_clock::time_point{}, 30s);
    EXPECT_LT(silent.now - std::chrono::steady_clock::time_point{}, 31s);
}

}  // namespace
