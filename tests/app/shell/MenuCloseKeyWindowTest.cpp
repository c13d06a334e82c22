#include "app/shell/CloseKeyWindow.h"

#include "app/shell/ShellFixture.h"

#include "app/shell/MainWindow.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/SettingsWindow.h"

#include <QApplication>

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
    const Row rows[] = {
        {"no key window", {false, false, false, false}, Outcome::nothing},
        {"a window without a sheet", {true, false, false, false}, Outcome::closeWindow},
        {"Export All writing files", {true, true, true, true}, Outcome::beep},
        {"a model sheet", {true, true, false, true}, Outcome::dismissSheet},
        {"a sheet the model does not own", {true, true, false, false}, Outcome::beep},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CloseKeyWindow::decide(row.situation), row.expected) << row.name;
}

using CloseKeyWindowTest = ShellFixture;

TEST_F(CloseKeyWindowTest, TheSheetGoesBeforeTheWindowByKeyAndByTheWindowsOwnClose)
{
    makeApp().launch();
    processEvents();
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

    model->beginExportAll();
    ASSERT_TRUE(model->bulk().phase().has_value());
    app->menuCommands().run(MenuCommand::close);
    EXPECT_FALSE(model->bulk().phase().has_value());
    // The sheet layer lets go of the dismissed sheet once its events have run.
    processEvents();

    app->menuCommands().run(MenuCommand::close);
    processEvents();
    EXPECT_TRUE(window.isNull());
}

TEST_F(CloseKeyWindowTest, CloseInTheSettingsWindowClosesIt)
{
    makeApp().launch();
    processEvents();
    QPointer<SettingsWindow> settings = app->showSettings();
    processEvents();
    ASSERT_EQ(QApplication::activeWindow(), settings.data());
    model->setShowingWhatsNew(true);
    app->menuCommands().run(MenuCommand::close);
    processEvents();
    EXPECT_TRUE(settings.isNull());
    EXPECT_TRUE(model->showingWhatsNew()) << "the main window's sheet is not the Settings window's";
    ASSERT_NE(app->mainWindow(), nullptr);
}

}  // namespace
