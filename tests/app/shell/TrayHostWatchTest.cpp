/*
 * Checks that the application's tray icon and its quitting on the last closed window follow the
 * coming and going of a tray, heard of over D-Bus or through an X11 check. In the bus test the
 * fixture registers and drops the watcher service on the desktop connection, while the
 * TrayHostWatch made on the client connection reports it to the application. The X11 test needs
 * neither the bus nor the application's icon: it gives the watch a callback and asks it to check
 * again by hand.
 */
#include "app/shell/MenuBarItem.h"
#include "app/shell/ShellFixture.h"
#include "app/shell/ViewSettings.h"
#include "app/support/PrivateBus.h"
#include "support/MissingTool.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// A bus daemon of the test's own, where the test plays the desktop's tray watcher on a
// connection of its own; the application watches over another.
class TrayHostWatchTest : public ShellFixture {
protected:
    void SetUp() override
    {
        OSTREL_SKIP_WITHOUT(PrivateBus::available(), "dbus-daemon");
        ASSERT_TRUE(bus_.start()) << "the test's bus did not come up";
    }

    void TearDown() override
    {
        // The application goes before the watch it was made with, and the watch before the bus
        // whose client connection it was given.
        app.reset();
        watch_.reset();
        bus_.stop();
    }

    // Made on first use, after SetUp has started the bus, and then kept for the whole test, so
    // each case and each spy sees the same watch.
    TrayHostWatch& watch()
    {
        if (!watch_)
            watch_ = std::make_unique<TrayHostWatch>(bus_.client());
        return *watch_;
    }
    // The tray watcher comes or goes, and the application hears of it.
    void setWatcherRunning(bool running)
    {
        QSignalSpy changed(&watch(), &TrayHostWatch::changed);
        const QString service = QString::fromLatin1(TrayHostWatch::watcherService);
        ASSERT_TRUE(running ? bus_.desktop().registerService(service) : bus_.desktop().unregisterService(service));
        // The signal may already have come during the D-Bus call, and wait() sees only later ones,
        // so the count is looked at first.
        ASSERT_TRUE(changed.count() > 0 || changed.wait(10'000)) << "the watch did not hear of it";
    }

    PrivateBus bus_{QStringLiteral("tray-client"), QStringLiteral("tray-desktop")};
    std::unique_ptr<TrayHostWatch> watch_;
};

TEST_F(TrayHostWatchTest, ATrayThatStartsAfterTheApplicationGetsTheIcon)
{
    const struct {
        const char* what;
        bool itemWanted;
    } cases[] = {{"the item on", true}, {"the item turned off", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        home.settings.setBoolean(ViewSettings::menuBarKey, c.itemWanted);
        // The watch outlives the case before, so this holds only because each round ends with the
        // watcher unregistered.
        ASSERT_FALSE(watch().present());
        makeApp(watch()).launch();
        EXPECT_FALSE(app->menuBarItem()->isShown());
        EXPECT_TRUE(app->quitsOnLastWindowClosed());

        setWatcherRunning(true);
        EXPECT_TRUE(watch().present());
        EXPECT_EQ(app->menuBarItem()->isShown(), c.itemWanted);
        EXPECT_EQ(app->quitsOnLastWindowClosed(), !c.itemWanted);
        EXPECT_EQ(QApplication::quitOnLastWindowClosed(), !c.itemWanted);

        // The tray goes again: the icon goes with it, and closing the last window quits.
        setWatcherRunning(false);
        EXPECT_FALSE(watch().present());
        EXPECT_FALSE(app->menuBarItem()->isShown());
        EXPECT_TRUE(app->quitsOnLastWindowClosed());
    }
}

TEST(TrayHostWatchXembedTest, AnX11TrayThatComesOrGoesIsHeardOfOnTheNextCheck)
{
    ensureApplication();
    bool trayOwned = false;
    // A connection by a name nobody opened is not connected, which leaves the callback as the one
    // source of a tray.
    TrayHostWatch watch(QDBusConnection(QStringLiteral("no bus")), [&trayOwned] { return trayOwned; });
    QSignalSpy changed(&watch, &TrayHostWatch::changed);
    const struct {
        const char* what;
        bool owned;
        int changes;
    } steps[] = {
        {"no tray yet", false, 0},
        {"a panel takes the tray selection", true, 1},
        {"still there", true, 1},
        {"the panel quits", false, 2},
        {"and comes back", true, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        trayOwned = step.owned;
        watch.recheckXembed();
        // The spy is not cleared between steps, so the counts add up: "still there" stays at 1
        // because nothing changed.
        EXPECT_EQ(changed.count(), step.changes);
        EXPECT_EQ(watch.present(), step.owned);
    }
}

}  // namespace
}  // namespace ostrel::test
