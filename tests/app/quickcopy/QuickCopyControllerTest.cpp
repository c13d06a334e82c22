/*
 * Checks how the Quick Copy panel is opened, closed and handed off, with a manual hot key in place
 * of the desktop's. The controller does nothing until configure gives it a way to open the main
 * window and makes the key; after that the key, the menu's trigger and direct calls lead to the
 * same panel. While the panel is open its highlight moves the model's selection, and leaving it
 * puts the old conversation back unless the user hands over to the main window. The last test uses
 * shown windows to follow the keyboard focus.
 */
#include "app/quickcopy/QuickCopyController.h"
#include "app/quickcopy/QuickCopyFlow.h"
#include "app/quickcopy/QuickCopyPanel.h"
#include "app/quickcopy/QuickCopyShortcut.h"

#include "app/platform/hotkey/ManualHotKey.h"
#include "app/support/AppTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

class QuickCopyControllerTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the model is used.
        if (HasFatalFailure())
            return;
        // Three are needed because a test looks for a conversation other than the selected one at
        // index 1 or 2.
        ASSERT_GE(model->conversations().size(), 3u);
        main = *model->selectedID();
        // The maker stores the key it creates in hotKey, which stays null until configure is
        // called. The gate is a callback that reads gateOpen at the time of a trigger, so a test
        // can close and open it midway.
        controller = std::make_unique<QuickCopyController>(QuickCopyController::Setup{
            .model = *model,
            .scheduler = home.scheduler,
            .makeHotKey = ManualHotKey::maker(&hotKey),
            .passGate = [this] { return gateOpen; },
        });
    }
    // The controller holds references to the base fixture's model and scheduler, so it is released
    // while both are still there.
    void TearDown() override { controller.reset(); }

    std::unique_ptr<QuickCopyController> controller;
    ManualHotKey* hotKey = nullptr;
    bool gateOpen = true;
    std::string main;
    int opened = 0;
};

TEST_F(QuickCopyControllerTest, NothingOpensBeforeTheFirstConfigurationWhichRegistersTheKeyOnce)
{
    // This flag is static and shared by the tests, so it is set to a known value first.
    QuickCopyShortcut::setWorks(true);
    controller->toggle();
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_TRUE(QuickCopyShortcut::works()) << "true until the first configuration";

    controller->configure([this]() -> QWidget* { ++opened; return nullptr; });
    ASSERT_NE(hotKey, nullptr);
    ManualHotKey* first = hotKey;
    controller->configure([]() -> QWidget* { return nullptr; });
    // A second key would have been stored through the same pointer, so an unchanged pointer shows
    // that none was made.
    EXPECT_EQ(hotKey, first) << "a second configuration keeps the first hot key";

    hotKey->press();
    ASSERT_NE(controller->panel(), nullptr);
    EXPECT_TRUE(controller->isShown());
    EXPECT_EQ(controller->panel()->accessibleName(), QStringLiteral("Ostrel Quick Copy"));
    EXPECT_EQ(controller->panel()->width(), 720);
    gateOpen = false;
    // The panel is open at this point, so a press that got through would have closed it; the same
    // press does so once the gate is open again.
    hotKey->press();
    EXPECT_TRUE(controller->isShown()) << "a trigger the gate drops does nothing";
    gateOpen = true;
    hotKey->press();
    EXPECT_FALSE(controller->isShown());
}

TEST_F(QuickCopyControllerTest, AKeyTheDesktopRefusedSaysSoAndTheMenuStillOpensThePanel)
{
    // Replaces the fixture's controller by one whose key is refused from the start. No gate is
    // set, and trigger opens the panel all the same.
    controller = std::make_unique<QuickCopyController>(QuickCopyController::Setup{
        .model = *model,
        .scheduler = home.scheduler,
        .makeHotKey = ManualHotKey::maker(&hotKey, false),
    });
    controller->configure([]() -> QWidget* { return nullptr; });
    EXPECT_FALSE(QuickCopyShortcut::works());
    controller->trigger();
    EXPECT_TRUE(controller->isShown());
    // Puts the static flag back, so the refusal does not reach the tests that run later.
    QuickCopyShortcut::setWorks(true);
}

// The desktop's shortcuts portal answers over its bus after the key was made: the key then
// works, and the tip hears of it; a key withdrawn later no longer does.
TEST_F(QuickCopyControllerTest, AKeyTheDesktopGrantsLaterWorksFromThen)
{
    int refreshed = 0;
    controller = std::make_unique<QuickCopyController>(QuickCopyController::Setup{
        .model = *model,
        .scheduler = home.scheduler,
        .makeHotKey = ManualHotKey::maker(&hotKey, false),
        .refreshTip = [&refreshed] { ++refreshed; },
    });
    controller->configure([]() -> QWidget* { return nullptr; });
    EXPECT_FALSE(QuickCopyShortcut::works());
    // The tip is refreshed once for the refusal during configure, then once for each answer below:
    // 2 after the grant, 3 after the withdrawal.
    EXPECT_EQ(refreshed, 1);
    ASSERT_NE(hotKey, nullptr);
    hotKey->answer(true);
    EXPECT_TRUE(QuickCopyShortcut::works());
    EXPECT_EQ(refreshed, 2);
    hotKey->press();
    EXPECT_TRUE(controller->isShown());
    hotKey->answer(false);
    EXPECT_FALSE(QuickCopyShortcut::works());
    EXPECT_EQ(refreshed, 3);
    QuickCopyShortcut::setWorks(true);
}

TEST_F(QuickCopyControllerTest, HidingRestoresTheMainWindowsConversationAndAHandOffKeepsThePanels)
{
    controller->configure([this]() -> QWidget* { ++opened; return nullptr; });
    // Picks a conversation that is not the main window's: index 1, or index 2 when index 1 is the
    // selected one.
    const std::string other = model->conversations().at(model->conversations().at(1).id == main ? 2 : 1).id;

    struct Case {
        const char* name;
        std::function<void(QuickCopyPanel&)> leave;
        bool kept;
    };
    const Case cases[] = {
        {"Escape", [](QuickCopyPanel& panel) { QTest::keyClick(&panel, Qt::Key_Escape); }, false},
        {"Ctrl+W", [](QuickCopyPanel& panel) { QTest::keyClick(&panel, Qt::Key_W, Qt::ControlModifier); }, false},
        {"toggle", [this](QuickCopyPanel&) { controller->toggle(); }, false},
        {"hand-off", [this](QuickCopyPanel&) { controller->openOstrel(false); }, true},
    };
    for (const Case& c : cases) {
        // The hand-off leaves the other conversation selected, so each round starts by going back
        // to the main one.
        model->select(main);
        home.settle();
        controller->show("");
        // The highlight is a position among the hits, worked out as the distance from the first
        // hit to the one with the wanted id.
        controller->flow()->setHighlight(static_cast<int>(
            std::find_if(controller->flow()->hits().begin(), controller->flow()->hits().end(),
                         [&](const ConversationSearch::Hit& hit) { return hit.id == other; }) -
            controller->flow()->hits().begin()));
        // The highlight reaches the model's selection only after some scheduler time, so the clock
        // is moved on by 200 ms in steps of 20 ms.
        home.advance(200ms, 20ms);
        // Makes sure the panel really changed the conversation; otherwise finding main selected
        // after leaving would prove nothing.
        ASSERT_EQ(model->selectedID(), other) << c.name;
        c.leave(*controller->panel());
        home.settle();
        EXPECT_FALSE(controller->isShown()) << c.name;
        EXPECT_EQ(model->selectedID(), c.kept ? other : main) << c.name;
        // However the panel was left, the model must not keep a conversation to return to, or a
        // later hide could bring back an outdated one.
        EXPECT_FALSE(model->quickCopyReturn()) << c.name;
    }
    // Of the four ways out, only the hand-off calls the function that opens the main window.
    EXPECT_EQ(opened, 1);

    // Ctrl+Shift+W is not the panel's.
    controller->show("");
    QTest::keyClick(controller->panel(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(controller->isShown());
    // A hand-off while hidden ends nothing.
    controller->panel()->hide();
    controller->openOstrel(false);
    EXPECT_FALSE(model->quickCopyReturn());
}

// The panel opened over a window of the application gives the keyboard back to that window,
// to the control that had it, when it goes with the keyboard: after a copy, Escape or Ctrl+W.
// A panel that went because another window took the keyboard leaves it there.
TEST_F(QuickCopyControllerTest, TheKeyboardGoesBackToTheWindowThePanelOpenedOver)
{
    controller->configure([]() -> QWidget* { return nullptr; });
    QWidget window;
    auto* first = new QPushButton(QStringLiteral("First"), &window);
    auto* used = new QPushButton(QStringLiteral("Used"), &window);
    used->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    // The window system activates windows in its own time, so the test waits for it. The 60000 ms
    // are an upper limit; the wait ends as soon as the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    used->setFocus(Qt::TabFocusReason);
    // The focus is on the second button, so giving it back to the window's first control would not
    // pass for the right result.
    ASSERT_NE(first, QApplication::focusWidget());

    struct Case {
        const char* name;
        std::function<void(QuickCopyPanel&)> leave;
    };
    const Case cases[] = {
        {"Escape", [](QuickCopyPanel& panel) { QTest::keyClick(&panel, Qt::Key_Escape); }},
        {"Ctrl+W", [](QuickCopyPanel& panel) { QTest::keyClick(&panel, Qt::Key_W, Qt::ControlModifier); }},
        {"the key again", [this](QuickCopyPanel&) { controller->toggle(); }},
    };
    for (const Case& c : cases) {
        controller->show("");
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel(), 60000)) << c.name;
        c.leave(*controller->panel());
        EXPECT_FALSE(controller->isShown()) << c.name;
        // The panel is hidden at once, but the window behind it becomes active only when the
        // events arrive, so this is a wait and not a plain check.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 60000))
            << c.name << ": the window the panel opened over has the keyboard again";
        EXPECT_EQ(QApplication::focusWidget(), used) << c.name << ": on the control the user was on";
    }

    // Another window takes the keyboard: the panel goes, and the keyboard stays there.
    QWidget other;
    other.show();
    controller->show("");
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel(), 60000));
    // No key or call closes the panel this time: losing the keyboard to the other window has to be
    // enough.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->isShown(); }, 60000));
    // Lets waiting events run first, so that a late attempt to give the keyboard back would show
    // up in the check below.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &other) << "the window that took the keyboard keeps it";
}

}  // namespace
}  // namespace ostrel::test
