/*
 * Runs the application as the instance that later `ostrel` processes talk to, and checks both the
 * replies and what they do to the windows and the model. answer() builds the request such a
 * process would send, passes it to respond() and turns the event loop and the fixture's clock
 * until the reply arrives. Actions reach the model through IntentHost, whose shared pointer the
 * fixture sets before a test and clears after it.
 */
#include "app/shell/ShellFixture.h"

#include "app/intents/IntentHost.h"
#include "app/platform/WindowActivation.h"
#include "app/quickcopy/QuickCopyController.h"
#include "app/quickcopy/QuickCopyPanel.h"
#include "app/shell/MainWindow.h"

#include <QApplication>

#include <utility>
#include <vector>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

class OstrelAppCommandLineTest : public ShellFixture {
protected:
    // The destructor below clears this pointer while the model still exists, since the base
    // fixture that holds the model is destroyed after it.
    OstrelAppCommandLineTest() { IntentHost::setModel(model.get()); }
    ~OstrelAppCommandLineTest() override { IntentHost::setModel(nullptr); }

    // The answer to a later `ostrel` with these arguments, once it has come.
    std::optional<InstanceReply> answer(std::initializer_list<const char*> words, const QString& token = {},
                                        const QString& startupId = {})
    {
        InstanceRequest request;
        request.activationToken = token;
        request.startupId = startupId;
        for (const char* word : words)
            request.argv.append(QString::fromUtf8(word));
        // Stays empty if no reply comes, so callers assert on it before reading the reply.
        std::optional<InstanceReply> got;
        app->respond(request, [&got](InstanceReply reply) { got = std::move(reply); });
        // A reply may have to wait for the model to start, which needs both events and timers. The
        // limit is 400 turns of 100 ms, or 40 seconds on the fixture's clock.
        for (int i = 0; i < 400 && !got; ++i) {
            processEvents();
            home.advance(100ms, 100ms);
        }
        return got;
    }
};

TEST_F(OstrelAppCommandLineTest, ABackgroundInstanceOpensNoWindowAndAnswersTheActions)
{
    // Set before launch(), which in an ordinary start opens the main window.
    makeApp().setBackground(true);
    app->launch();
    processEvents();
    EXPECT_EQ(app->mainWindow(), nullptr);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed()) << "it decides itself when to go";

    // No match is needed for success: the status is 0 either way, and the request serves to start
    // the model and wait for its list.
    const std::optional<InstanceReply> listed = answer({"conversations", "--id", "chat:none"});
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 0) << listed->err.toStdString();
    EXPECT_EQ(model->phase().kind, ModelPhase::Kind::ready) << "the action started the model";
    ASSERT_FALSE(model->conversations().empty());
    const Conversation& first = model->conversations().front();
    const std::optional<InstanceReply> one = answer({"conversations", "--id", first.id.c_str()});
    ASSERT_TRUE(one);
    // A listing has one line per conversation, so a single id gives a single newline.
    EXPECT_EQ(one->out.count(QLatin1Char('\n')), 1) << one->out.toStdString();

    const std::optional<InstanceReply> opened = answer({"open", first.id.c_str()});
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, 0);
    ASSERT_NE(app->mainWindow(), nullptr) << "open shows the main window";
    // Lets the new window's first showing run, since that is when another conversation could
    // replace the opened one.
    processEvents();
    EXPECT_EQ(model->selectedID(), first.id) << "and the window's first showing keeps the opened conversation";

    // A known command without its argument and an unknown command both give status 2.
    const std::optional<InstanceReply> usage = answer({"copy"});
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->status, 2);
    const std::optional<InstanceReply> unknown = answer({"fly"});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 2) << "other commands are answered as before";
}

// Stands in for the desktop: which window was brought forward, on which token.
class RecordedActivation final : public WindowActivation {
public:
    struct Brought {
        QWidget* window;
        Token token;
    };
    void offer(const Token& token) override { offered_ = token; }
    void bringForward(QWidget* window) override
    {
        window->show();
        // The token is emptied as it is recorded, so it counts for one window only. A later call
        // without a new offer records an empty token.
        brought.push_back({window, std::exchange(offered_, {})});
    }
    std::vector<Brought> brought;

private:
    Token offered_;
};

// The window a later `ostrel` brings forward takes the keyboard on the token that process
// was given: the panel for `quick-copy`, the main window for `open` and a plain start.
TEST_F(OstrelAppCommandLineTest, TheWindowARequestShowsIsBroughtForwardOnItsToken)
{
    RecordedActivation activation;
    WindowActivation::install(&activation);
    // Declared after the recorder, so it is destroyed first and no pointer to a dead recorder
    // stays installed, even when an ASSERT returns early.
    struct Installed {
        ~Installed() { WindowActivation::install(nullptr); }
    } uninstall;
    makeApp().setBackground(true);
    app->launch();
    processEvents();
    ASSERT_TRUE(activation.brought.empty());

    const std::optional<InstanceReply> panel = answer({"quick-copy"}, QStringLiteral("wayland-token-1"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->status, 0) << panel->err.toStdString();
    ASSERT_NE(app->quickCopy(), nullptr);
    ASSERT_FALSE(activation.brought.empty()) << "the panel was never brought forward";
    EXPECT_EQ(activation.brought.back().window, app->quickCopy()->panel());
    EXPECT_EQ(activation.brought.back().token.activationToken, "wayland-token-1");
    app->quickCopy()->panel()->hide();

    // No words means a plain start. Only the startup id is given, and the whole token is compared
    // below, so "wayland-token-1" from the earlier request must not have been carried over.
    const std::optional<InstanceReply> shown = answer({}, {}, QStringLiteral("launcher-3_TIME77"));
    ASSERT_TRUE(shown);
    ASSERT_NE(app->mainWindow(), nullptr);
    EXPECT_EQ(activation.brought.back().window, app->mainWindow());
    EXPECT_EQ(activation.brought.back().token, (WindowActivation::Token{"", "launcher-3_TIME77"}));

    // Once the list is in, as `open` needs it.
    ASSERT_TRUE(answer({"conversations", "--id", "chat:none"}));
    ASSERT_FALSE(model->conversations().empty());
    const Conversation& first = model->conversations().front();
    const std::optional<InstanceReply> opened = answer({"open", first.id.c_str()}, QStringLiteral("wayland-token-2"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(activation.brought.back().window, app->mainWindow());
    EXPECT_EQ(activation.brought.back().token.activationToken, "wayland-token-2");
}

TEST_F(OstrelAppCommandLineTest, BeforeTheModelExistsActionsAreNotReady)
{
    // The fixture's constructor registered the model; taking it away again gives the state before
    // there is one.
    IntentHost::setModel(nullptr);
    makeApp().launch();
    const std::optional<InstanceReply> reply = answer({"copy", "chat:1"});
    ASSERT_TRUE(reply);
    // Status 1, not 2: the command is well formed but cannot run yet.
    EXPECT_EQ(reply->status, 1);
    EXPECT_EQ(reply->err.toStdString(), "Ostrel is still starting. Try again in a moment.\n");
}

}  // namespace
