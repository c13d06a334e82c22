/*
 * Checks what a close and a quit do to the window in front and to a sheet over it. A table covers
 * the bare decision from a handful of flags; the fixture tests then launch the app and reach the
 * same choices through the menu, the window's own close, the tray and a direct quit. Windows are
 * watched through guarded pointers, so events have to run after a close before a test asks whether
 * a window is gone.
 */
#include "app/shell/CloseKeyWindow.h"

#include "app/shell/ShellFixture.h"

#include "app/shell/MainWindow.h"
#include "app/shell/MenuBarItem.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/SettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <chrono>

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Outcome = CloseKeyWindow::Outcome;

TEST(CloseKeyWindow, Decisions)
{
    struct Row {
        const char* name;
        CloseKeyWindow::Situation situation;
        Outcome expected;
    };
    // The flags stand for a key window, a sheet on it, Export All writing, a sheet the model owns,
    // and quitting. Rows with four values leave the fifth at its default. So {true, true, true,
    // true} beeps on a close, and the same four with a fifth true close the window.
    const Row rows[] = {
        {"no key window", {false, false, false, false}, Outcome::nothing},
        {"a window without a sheet", {true, false, false, false}, Outcome::closeWindow},
        {"Export All writing files", {true, true, true, true}, Outcome::beep},
        {"a model sheet", {true, true, false, true}, Outcome::dismissSheet},
        {"a sheet the model does not own", {true, true, false, false}, Outcome::beep},
        {"quitting with no window", {false, false, false, false, true}, Outcome::nothing},
        {"quitting under What's New", {true, true, false, true, true}, Outcome::closeWindow},
        {"quitting while Export All writes", {true, true, true, true, true}, Outcome::closeWindow},
        {"quitting under a sheet the model does not own", {true, true, false, false, true}, Outcome::closeWindow},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CloseKeyWindow::decide(row.situation), row.expected) << row.name;
}

using CloseKeyWindowTest = ShellFixture;

TEST_F(CloseKeyWindowTest, TheSheetGoesBeforeTheWindowByKeyAndByTheWindowsOwnClose)
{
    makeApp().launch();
    processEvents();
    // QPointer turns null when the window is deleted, which tells a destroyed window from one that
    // is only hidden.
    QPointer<MainWindow> window = app->mainWindow();
    ASSERT_EQ(QApplication::activeWindow(), window.data());

    model->setShowingWhatsNew(true);
    app->menuCommands().run(MenuCommand::close);
    EXPECT_FALSE(model->showingWhatsNew());
    EXPECT_TRUE(window->isVisible());

    // The window's own close button asks the same question.
    model->setShowingWhatsNew(true);
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(model->showingWhatsNew());
    processEvents();
    ASSERT_FALSE(window.isNull());

    // The export has a phase but is not writing files yet, so close clears it; by the table above,
    // one that is writing would beep.
    model->beginExportAll();
    ASSERT_TRUE(model->bulk().phase().has_value());
    app->menuCommands().run(MenuCommand::close);
    EXPECT_FALSE(model->bulk().phase().has_value());
    // The sheet layer lets go of the dismissed sheet once its events have run.
    processEvents();

    // With no sheet left, the same command now reaches the window itself.
    app->menuCommands().run(MenuCommand::close);
    processEvents();
    EXPECT_TRUE(window.isNull());
}

TEST_F(CloseKeyWindowTest, QuitEndsTheApplicationWhateverSheetIsUp)
{
    using Raise = void (*)(AppModel&);
    const std::pair<const char*, Raise> sheets[] = {
        {"no sheet", [](AppModel&) {}},
        {"What's New", [](AppModel& model) { model.setShowingWhatsNew(true); }},
        {"Export All", [](AppModel& model) { model.beginExportAll(); }},
    };
    using Quit = void (*)(OstrelApp&);
    const std::pair<const char*, Quit> ways[] = {
        {"Ostrel > Quit Ostrel and Ctrl+Q", [](OstrelApp& app) { app.menuCommands().run(MenuCommand::quit); }},
        {"the tray's Quit Ostrel",
         [](OstrelApp& app) {
             // The item is found by its visible text. Were that text to change, nothing would
             // trigger and the bound below would end the loop with 1.
             for (QAction* action : app.menuBarItem()->menu().actions())
                 if (action->text() == QStringLiteral("Quit Ostrel"))
                     action->trigger();
         }},
        {"the session's SIGTERM", [](OstrelApp& app) { app.quit(); }},
    };
    for (const auto& [sheet, raise] : sheets) {
        for (const auto& [way, quit] : ways) {
            SCOPED_TRACE(std::string(sheet) + " / " + way);
            makeApp().launch();
            processEvents();
            QPointer<MainWindow> window = app->mainWindow();
            ASSERT_NE(window, nullptr);
            raise(*model);
            // Read before the quit, so the last check compares with this round's own state and not
            // with a fixed value.
            const bool whatsNewUp = model->showingWhatsNew();
            processEvents();
            // Posted with a zero delay so that the quit arrives while exec() is running, as a
            // user's would.
            QTimer::singleShot(0, app.get(), [this, run = quit] { run(*app); });
            // A quit that is swallowed leaves the loop running; the bound ends it as a failure.
            QTimer bound;
            bound.setSingleShot(true);
            QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
            bound.start(std::chrono::seconds(60));
            EXPECT_EQ(QApplication::exec(), 0);
            bound.stop();
            processEvents();
            EXPECT_TRUE(window.isNull()) << "the main window closed";
            // Quitting is not an answer to What's New: it is still due at the next start.
            EXPECT_EQ(model->showingWhatsNew(), whatsNewUp);
            // Takes down the sheet raised in this round, so that it does not carry over into the
            // next.
            model->setActiveSheet(std::nullopt);
            processEvents();
        }
    }
}

TEST_F(CloseKeyWindowTest, CloseInTheSettingsWindowClosesIt)
{
    makeApp().launch();
    processEvents();
    QPointer<SettingsWindow> settings = app->showSettings();
    processEvents();
    ASSERT_EQ(QApplication::activeWindow(), settings.data());
    // The sheet is raised while Settings is the active window. Close therefore sees a key window
    // without a sheet and must leave the model's flag alone.
    model->setShowingWhatsNew(true);
    app->menuCommands().run(MenuCommand::close);
    processEvents();
    EXPECT_TRUE(settings.isNull());
    EXPECT_TRUE(model->showingWhatsNew()) << "the main window's sheet is not the Settings window's";
    ASSERT_NE(app->mainWindow(), nullptr);
}

}  // namespace
