/*
 * Drives a whole application from the shell fixture and checks its windows, colour schemes, tray
 * item, updater, polling and replies to later processes. The usual path is makeApp(), then
 * launch(), then a change to a setting or to the desktop's portal value, then the matching
 * notification, such as viewSettingsChanged() or desktopAppearanceChanged(), and a look at the
 * result. Values set before launch() are picked up by it; the tests announce later ones
 * themselves. processEvents() stands between a step and its check where showing, closing or
 * activating a window has to finish first.
 */
#include "app/shell/ShellFixture.h"

#include "app/quickcopy/QuickCopyController.h"
#include "app/shell/ContentView.h"
#include "app/shell/HelpWindow.h"
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuBarItem.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/ShellPalette.h"

#include "app/support/Contrast.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabBar>
#include <QToolTip>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using OstrelAppTest = ShellFixture;

}  // namespace

TEST_F(OstrelAppTest, LaunchOpensTheMainWindowAtItsSizesAndStartsTheModel)
{
    // Counts from its construction on, so it has to exist before launch() starts the model.
    const SignalCount starts(model.get(), &AppModel::isStartingChanged);
    makeApp().launch();
    processEvents();
    MainWindow* window = app->mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(1120, 740));
    EXPECT_EQ(window->minimumSize(), QSize(820, 520));
    EXPECT_EQ(window->menuBar()->actions().size(), 7);
    EXPECT_GT(starts.count(), 0);
    EXPECT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    // The first conversation opens at launch: the title names it and its scope.
    EXPECT_EQ(window->windowTitle().toStdString().rfind(model->pageTitle() + " \u2014 ", 0), 0U)
        << window->windowTitle().toStdString();
    // A null icon has a cache key of 0, so this shows that an application icon was set.
    EXPECT_EQ(QApplication::windowIcon().cacheKey() != 0, true);
}

TEST_F(OstrelAppTest, TheInspectorWidensTheMinimum)
{
    // Written before launch(), so the window has to open with the inspector's minimum already in
    // force.
    home.settings.setBoolean(ViewSettings::inspectorKey, true);
    makeApp().launch();
    // The inspector adds 260 to the width, 820 + 260 = 1080, and leaves the height at 520.
    EXPECT_EQ(app->mainWindow()->minimumSize(), QSize(1080, 520));
    home.settings.setBoolean(ViewSettings::inspectorKey, false);
    app->viewSettingsChanged();
    EXPECT_EQ(app->mainWindow()->minimumSize(), QSize(820, 520));
}

TEST_F(OstrelAppTest, ShowingTheMainWindowRestoresRaisesOrReopensIt)
{
    makeApp().launch();
    processEvents();
    // A QPointer turns null when its window is destroyed, which is how the closing step below can
    // tell deletion from hiding.
    QPointer<MainWindow> first = app->mainWindow();

    // Minimized: restored, not doubled.
    first->showMinimized();
    processEvents();
    EXPECT_EQ(MainWindow::show(*app), first.data());
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());

    // Behind the Settings window: brought forward.
    SettingsWindow* settings = app->showSettings();
    processEvents();
    EXPECT_EQ(QApplication::activeWindow(), settings);
    MainWindow::show(*app);
    processEvents();
    EXPECT_EQ(QApplication::activeWindow(), first.data());

    // Closed: deleted, and a new one starts the model again.
    first->close();
    processEvents();
    EXPECT_TRUE(first.isNull());
    // A fresh counter, so the signals from the first launch do not count towards the restart.
    const SignalCount starts(model.get(), &AppModel::isStartingChanged);
    MainWindow* second = MainWindow::show(*app);
    processEvents();
    ASSERT_NE(second, nullptr);
    EXPECT_GT(starts.count(), 0);
    // Counts the main windows among all top-level widgets, which would reveal a closed one that
    // was kept or a second one opened by show().
    int mains = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        mains += qobject_cast<MainWindow*>(widget) != nullptr ? 1 : 0;
    EXPECT_EQ(mains, 1);
}

TEST_F(OstrelAppTest, HelpAndSettingsWindowsAreSingle)
{
    makeApp().launch();
    HelpWindow* help = app->showHelp();
    // The same pointer shows that the open window is reused rather than a second one made.
    EXPECT_EQ(app->showHelp(), help);
    EXPECT_EQ(help->windowTitle().toStdString(), "Ostrel Help");
    EXPECT_EQ(help->size(), QSize(780, 560));
    SettingsWindow* settings = app->showSettings();
    EXPECT_EQ(app->showSettings(), settings);
    EXPECT_EQ(settings->windowTitle().toStdString(), "Ostrel Settings");
    // Fixed, with 820 by 580 for each tab's page below the tab bar.
    const int tabs = settings->preferences()->tabBar()->height();
    EXPECT_GT(tabs, 0);
    EXPECT_EQ(settings->minimumSize(), QSize(820, 580 + tabs));
    EXPECT_EQ(settings->maximumSize(), QSize(820, 580 + tabs));
    EXPECT_EQ(settings->preferences()->currentWidget()->size(), QSize(820, 580));
}

TEST_F(OstrelAppTest, TheThemeGivesEveryWindowItsScheme)
{
    // An empty scheme means the window has none of its own and follows the system.
    struct Case {
        const char* theme;
        std::optional<ColorScheme> scheme;
    };
    makeApp().launch();
    app->showHelp();
    app->showSettings();
    // The theme is stored as text, and "System" and "system" must both mean no scheme of its own.
    // They come after "light", so an override that was already set has to be removed.
    for (const Case& c : {Case{"dark", ColorScheme::dark}, Case{"light", ColorScheme::light},
                          Case{"System", std::nullopt}, Case{"system", std::nullopt}}) {
        home.settings.setString(ViewSettings::themeKey, c.theme);
        app->viewSettingsChanged();
        // The windows were opened before the theme changed, so this checks that existing windows
        // are updated, not only new ones.
        for (QWidget* window : {static_cast<QWidget*>(app->mainWindow()), static_cast<QWidget*>(app->helpWindow()),
                                static_cast<QWidget*>(app->settingsWindow())})
            EXPECT_EQ(windowColorScheme(window), c.scheme) << c.theme << " " << window->objectName().toStdString();
    }
}

TEST_F(OstrelAppTest, ThePortalsAppearanceDecidesTheSystemScheme)
{
    // In the portal's numbering 1 is dark, 2 is light and 0 is no preference. This one is set
    // before launch(), which has to read it without a notification.
    desktop.colorScheme = QVariant(1u);
    makeApp().launch();
    EXPECT_EQ(systemColorScheme(), ColorScheme::dark);
    desktop.colorScheme = QVariant(2u);
    app->desktopAppearanceChanged();
    EXPECT_EQ(systemColorScheme(), ColorScheme::light);
}

TEST_F(OstrelAppTest, ADesktopWithNoPreferenceAgainGivesTheSchemeOfItsOwnPalette)
{
    // The desktop's palette is light; GNOME's "Default" after "Dark" says no preference.
    setSystemColorScheme(std::nullopt);
    // The scheme and the application's palette are shared by the whole process and outlive a test,
    // so both are put back before launch().
    QApplication::setPalette(QApplication::style()->standardPalette());
    desktop.colorScheme = QVariant(0u);
    makeApp().launch();
    EXPECT_EQ(systemColorScheme(), ColorScheme::light);
    desktop.colorScheme = QVariant(1u);
    app->desktopAppearanceChanged();
    EXPECT_EQ(systemColorScheme(), ColorScheme::dark);
    // Going from 1 back to 0 must not leave dark in place: the scheme comes from the desktop's
    // light palette again, and the application's palette follows it.
    desktop.colorScheme = QVariant(0u);
    app->desktopAppearanceChanged();
    EXPECT_EQ(systemColorScheme(), ColorScheme::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), shellPalette(ColorScheme::light).color(QPalette::Window));
}

TEST_F(OstrelAppTest, AQuickCopyPanelOnScreenFollowsTheDesktopsScheme)
{
    desktop.colorScheme = QVariant(2u);
    makeApp().launch();
    processEvents();
    ASSERT_NE(app->quickCopy(), nullptr);
    // The panel is shown before the desktop changes, so it has to be repainted in place rather
    // than created in the new colours.
    app->quickCopy()->show("");
    processEvents();
    QWidget* panel = app->quickCopy()->panel();
    ASSERT_NE(panel, nullptr);
    const QColor light = shellPalette(ColorScheme::light).color(QPalette::Window);
    const QColor dark = shellPalette(ColorScheme::dark).color(QPalette::Window);
    // If both schemes had the same window colour, the checks below would pass without proving
    // anything.
    ASSERT_NE(light, dark);
    EXPECT_EQ(panel->palette().color(QPalette::Window), light);
    desktop.colorScheme = QVariant(1u);
    app->desktopAppearanceChanged();
    EXPECT_EQ(panel->palette().color(QPalette::Window), dark) << panel->palette().color(QPalette::Window).name().toStdString();
}

// A tip is drawn on the paper of the scheme the theme gives the windows, the desktop's when
// the theme follows the system, and follows a change of either.
TEST_F(OstrelAppTest, TipsAreDrawnInTheSchemeOfTheWindows)
{
    struct Case {
        const char* theme;
        unsigned desktop;  // the portal's colour-scheme: 1 dark, 2 light
        ColorScheme drawn;
    };
    desktop.colorScheme = QVariant(2u);
    makeApp().launch();
    processEvents();
    MainWindow* window = app->mainWindow();
    ASSERT_NE(window, nullptr);
    // The first two rows set the desktop against the theme, so "dark" on a light desktop must
    // still draw dark. The last two leave the choice to the desktop and try both of its values.
    for (const Case& c : {Case{"dark", 2u, ColorScheme::dark}, Case{"light", 1u, ColorScheme::light},
                          Case{"system", 1u, ColorScheme::dark}, Case{"system", 2u, ColorScheme::light}}) {
        home.settings.setString(ViewSettings::themeKey, c.theme);
        // Each row may change both sources, so both notifications are sent before the tip is
        // shown.
        app->viewSettingsChanged();
        desktop.colorScheme = QVariant(c.desktop);
        app->desktopAppearanceChanged();
        QToolTip::showText(window->mapToGlobal(QPoint(200, 200)), QStringLiteral("Add a prompt"), window);
        processEvents();
        // QToolTip gives no access to the widget it shows, so the tip is found by the name of Qt's
        // internal class. The visibility test passes over one hidden by an earlier row.
        QWidget* tip = nullptr;
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (shown->inherits("QTipLabel") && shown->isVisible())
                tip = shown;
        ASSERT_NE(tip, nullptr) << c.theme;
        const QImage picture = tip->grab().toImage();
        // Taken a few pixels in from the corner, to read the paper rather than the edge or the
        // words.
        const QColor paper = picture.pixelColor(3, 3);
        const QColor wanted = shellPalette(c.drawn).color(QPalette::ToolTipBase);
        // A contrast ratio of 1 means equal luminance; 1.1 leaves room for small differences in
        // drawing but not for the other scheme's paper.
        EXPECT_LT(contrastRatio(paper, wanted), 1.1)
            << c.theme << " on a " << (c.desktop == 1u ? "dark" : "light") << " desktop: the tip is drawn on "
            << paper.name().toStdString() << ", not " << wanted.name().toStdString();
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(inkContrast(picture), 4.5) << c.theme << ": the tip's words read at " << inkContrast(picture) << ":1";
        // Hidden and flushed so that the next row cannot find this tip and measure its colours.
        QToolTip::hideText();
        processEvents();
    }
}

TEST_F(OstrelAppTest, TheLastWindowQuitsOnlyWhileTheTrayItemIsHidden)
{
    // An empty setting means the key is absent, which counts as on. The item then shows if a tray
    // exists, so {true, empty} keeps running, while {false, empty} quits with its last window
    // because there is nowhere to show the item.
    struct Case {
        bool trayAvailable;
        std::optional<bool> setting;
        bool quits;
    };
    for (const Case& c : {Case{true, std::nullopt, false}, Case{true, false, true}, Case{false, std::nullopt, true},
                          Case{true, true, false}}) {
        // The previous application goes before its setting is changed, so each row is decided by
        // its own launch.
        app.reset();
        if (c.setting)
            home.settings.setBoolean(ViewSettings::menuBarKey, *c.setting);
        else
            home.settings.remove(ViewSettings::menuBarKey);
        makeApp(c.trayAvailable).launch();
        EXPECT_EQ(app->quitsOnLastWindowClosed(), c.quits) << c.trayAvailable << " " << c.setting.value_or(true);
        EXPECT_EQ(QApplication::quitOnLastWindowClosed(), c.quits);
        // Quitting and showing the tray item are exact opposites: if neither held, the application
        // would run on with no window and no tray item to reopen one.
        EXPECT_EQ(app->menuBarItem()->isShown(), !c.quits);
    }
    // Turning the item off while running gives the rule back.
    home.settings.setBoolean(ViewSettings::menuBarKey, false);
    app->viewSettingsChanged();
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

TEST_F(OstrelAppTest, TheUpdaterStartsOnceAcrossMainWindows)
{
    // Both onboarding steps are finished before launch, because the updater waits for them; launch
    // alone then starts it.
    model->completeWelcome();
    model->acceptLegal();
    makeApp().launch();
    processEvents();
    EXPECT_TRUE(app->updater().didStart());
    app->mainWindow()->close();
    processEvents();
    app->showMain();
    processEvents();
    // The second main window must find the updater already running, so the count stays at 1.
    EXPECT_EQ(app->updater().starts(), 1);
}

TEST_F(OstrelAppTest, TheUpdaterWaitsForOnboarding)
{
    makeApp().launch();
    processEvents();
    EXPECT_FALSE(app->updater().didStart());
    model->completeWelcome();
    // The welcome alone is not enough. Accepting the legal text completes onboarding and starts
    // the updater at once, without turning the event loop.
    EXPECT_FALSE(app->updater().didStart());
    model->acceptLegal();
    EXPECT_EQ(app->updater().starts(), 1);
}

TEST_F(OstrelAppTest, EveryActivationPollsTheFirstOneToo)
{
    makeApp().launch();
    processEvents();
    // Polling shows up as a waiting timer in the fixture's scheduler, so the test compares counts
    // with this baseline: one more means exactly one poller.
    const size_t before = home.scheduler.pendingTimers();
    // A window that has focus from launch on never changes state again: its first
    // activation is the only one there is.
    app->applicationStateChanged(Qt::ApplicationActive);
    processEvents();
    EXPECT_EQ(home.scheduler.pendingTimers(), before + 1) << "the first activation starts one polling wait";
    app->applicationStateChanged(Qt::ApplicationActive);
    processEvents();
    EXPECT_EQ(home.scheduler.pendingTimers(), before + 1) << "no change of state, no second poller";
    // Leaving the active state has to cancel the wait, which brings the count back to the
    // baseline.
    app->applicationStateChanged(Qt::ApplicationInactive);
    const size_t idle = home.scheduler.pendingTimers();
    EXPECT_EQ(idle, before);
    app->applicationStateChanged(Qt::ApplicationActive);
    processEvents();
    EXPECT_EQ(home.scheduler.pendingTimers(), idle + 1) << "activation starts one polling wait";
    // Two inactive states in a row: the first stops the poller, and the second must neither fail
    // nor start another.
    app->applicationStateChanged(Qt::ApplicationInactive);
    app->applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(home.scheduler.pendingTimers(), idle);
}

TEST_F(OstrelAppTest, LaterProcessesAreAnswered)
{
    makeApp().launch();
    processEvents();
    // With the main window gone, the plain start below has to open one instead of finding it
    // there.
    app->mainWindow()->close();
    processEvents();
    ASSERT_EQ(app->mainWindow(), nullptr);

    // An empty argument list is a plain start of `ostrel`.
    const InstanceReply shown = app->handle({{}, QStringLiteral("/")});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(app->mainWindow(), nullptr);

    const InstanceReply unknown = app->handle({{QStringLiteral("fly"), QStringLiteral("away")}, QStringLiteral("/")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.toStdString(), "ostrel: unknown command \"fly\"\n");

    // Registering a command makes a name that was just refused valid. The handler gets only the
    // words after the name, so the output is "away" and not "fly,away".
    app->addCommand(QStringLiteral("fly"), [](const QStringList& arguments, const QString&) {
        return InstanceReply{0, arguments.join(QLatin1Char(',')), {}};
    });
    EXPECT_EQ(app->handle({{QStringLiteral("fly"), QStringLiteral("away")}, {}}).out.toStdString(), "away");
}

TEST_F(OstrelAppTest, TheTrayMenuRows)
{
    makeApp().launch();
    QMenu& menu = app->menuBarItem()->menu();
    QStringList rows;
    // Each row becomes text|shortcut, with |disabled added where it applies, so the comparison
    // below covers order, keys and enabled state in one string.
    for (QAction* action : menu.actions())
        rows << (action->isSeparator() ? QStringLiteral("—")
                                       : action->text() + QLatin1Char('|') +
                                             action->shortcut().toString(QKeySequence::PortableText) +
                                             (action->isEnabled() ? QString() : QStringLiteral("|disabled")));
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(),
              "Quick Copy…|Meta+Alt+L|disabled\nOpen Ostrel|\n—\nSettings…|\nQuit Ostrel|Ctrl+Q");
    EXPECT_EQ(app->menuBarItem()->icon().toolTip().toStdString(), "Ostrel");

    app->mainWindow()->close();
    processEvents();
    // Positions count the separator: Open Ostrel is 1, the separator 2 and Settings 3. The main
    // window was closed above so that this row has something to reopen.
    menu.actions().at(1)->trigger();
    EXPECT_NE(app->mainWindow(), nullptr);
    menu.actions().at(3)->trigger();
    EXPECT_NE(app->settingsWindow(), nullptr);
}

// The tray's Quick Copy row names its key Super to a screen reader, as it draws it, and shows
// none where the key cannot be had from any app.
TEST_F(OstrelAppTest, TheTrayQuickCopyRowNamesItsKeyAsDrawnOrNone)
{
    makeApp().launch();
    processEvents();
    QMenu& menu = app->menuBarItem()->menu();
    QAction* quickCopy = menu.actions().constFirst();
    menu.popup(QPoint(10, 10));
    processEvents();
    // Finds the accessible row that belongs to the action and returns the key it reports. "(no
    // row)" keeps a missing row apart from a row without a key, which gives an empty string and is
    // a valid result below.
    const auto heard = [&menu, quickCopy] {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&menu);
        for (int index = 0; spoken != nullptr && index < spoken->childCount(); ++index)
            if (QAccessibleInterface* row = spoken->child(index); row != nullptr && row->object() == quickCopy)
                return row->text(QAccessible::Accelerator).toStdString();
        return std::string("(no row)");
    };
    // The same shortcut is written Meta+Alt+L in Qt's portable text; a screen reader must get the
    // drawn name instead.
    EXPECT_EQ(heard(), "Super+Alt+L");
    app->menuBarItem()->setQuickCopyKeyShown(false);
    EXPECT_TRUE(quickCopy->shortcut().isEmpty());
    EXPECT_EQ(heard(), "");
    app->menuBarItem()->setQuickCopyKeyShown(true);
    EXPECT_EQ(quickCopy->shortcut(), QKeySequence(Qt::META | Qt::ALT | Qt::Key_L));
    menu.hide();
}

TEST_F(OstrelAppTest, OnlyTheActiveMainWindowGivesTheCommandsItsActions)
{
    makeApp().launch();
    processEvents();
    int searches = 0;
    MainWindowActions actions;
    // Only two members are filled in. The check on review further down shows that an action the
    // window did not give stays empty.
    actions.canFind = true;
    actions.searchConversations = [&searches] { ++searches; };
    app->mainWindow()->setActions(actions);
    // Brings the window to the front, since focusedActions() answers only for a main window that
    // is active.
    app->showMain();
    processEvents();
    const auto focused = MainWindow::focusedActions();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused->canFind);
    focused->searchConversations();
    EXPECT_EQ(searches, 1);
    EXPECT_FALSE(focused->review);

    // The main window is still open with its actions set, but Help is now active, so there must be
    // no actions at all.
    app->showHelp();
    processEvents();
    EXPECT_FALSE(MainWindow::focusedActions().has_value());
}
