// The window's handle under a real Wayland compositor (run-on-mutter runs this program on
// GNOME's mutter): the portal's panels are made the window's children by it.

#include "app/platform/linux/PortalFileChooser.h"
#include "app/platform/wayland/WaylandActivation.h"

#include "app/support/AppTestSupport.h"
#include "app/support/EventsUntil.h"
#include "app/support/FakeFileChooser.h"
#include "app/support/FakePortalRequests.h"
#include "app/support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QRasterWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace ostrel::test {
namespace {

// The file chooser portal's side: the window each question names, and the user cancels.
class ParentRecordingPortal final : public QDBusVirtualObject {
public:
    explicit ParentRecordingPortal(PrivateBus& bus) : bus_(bus) {}

    QStringList parents;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.portal.FileChooser")) {
            connection.send(message.createReply());
            return true;
        }
        const QList<QVariant> arguments = message.arguments();
        parents << arguments[0].toString();
        const QString request = answerWithRequest(message, connection, qdbus_cast<QVariantMap>(arguments[2]));
        sendPortalResponse(bus_.desktop(), request, 1, {});
        return true;
    }

private:
    PrivateBus& bus_;
};

class WaylandParentWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // This program runs only on a compositor: elsewhere it has nothing to show.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland")) << "not on Qt's Wayland platform";
        ASSERT_TRUE(PrivateBus::available()) << "dbus-daemon is missing";
        ASSERT_TRUE(bus_.start()) << "the test's bus did not come up";
        ASSERT_TRUE(bus_.desktop().registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal_,
                                                         QDBusConnection::SubPath));
        ASSERT_TRUE(bus_.desktop().registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    // The parent a save panel is asked with.
    QString askedParent(PortalFileChooser& chooser)
    {
        bool answered = false;
        chooser.askSaveLocation({"a.txt", {}, {"text/plain", "*.txt"}, "Export"},
                                [&answered](std::optional<std::filesystem::path>) { answered = true; });
        EXPECT_TRUE(processEventsUntil([&] { return answered; })) << "the portal never answered";
        return portal_.parents.isEmpty() ? QStringLiteral("(not asked)") : portal_.parents.takeLast();
    }

    static void showAndWait(QWindow& window)
    {
        window.resize(320, 200);
        window.show();
        ASSERT_TRUE(processEventsUntil([&] { return window.isExposed(); })) << "the compositor never showed the window";
    }

    PrivateBus bus_{QStringLiteral("wayland-client"), QStringLiteral("wayland-portal")};
    ParentRecordingPortal portal_{bus_};
    FakeFileChooser fallback_;
};

// The panel belongs to the window on screen, named by the handle mutter's xdg-foreign
// exporter gives it; with no window on screen the panel has no parent.
TEST_F(WaylandParentWindowTest, ThePanelsParentIsTheWindowsExportedHandle)
{
    PortalFileChooser chooser(fallback_, bus_.client());
    EXPECT_EQ(askedParent(chooser), QString()) << "no window on screen, yet a parent";

    QRasterWindow window;
    showAndWait(window);
    const QString parent = askedParent(chooser);
    EXPECT_TRUE(parent.startsWith(QStringLiteral("wayland:"))) << parent.toStdString();
    EXPECT_GT(parent.size(), QStringLiteral("wayland:").size()) << "an empty handle";
    // Asked again: a handle of its own, the window still the same one.
    const QString again = askedParent(chooser);
    EXPECT_TRUE(again.startsWith(QStringLiteral("wayland:"))) << again.toStdString();
    EXPECT_NE(again, parent) << "the first panel's handle was used again";

    window.hide();
    ASSERT_TRUE(processEventsUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(askedParent(chooser), QString()) << "a hidden window is no parent";
}

// A token goes to mutter's xdg-activation with a shown window, and the connection Qt draws
// on holds after it (a request the compositor refused would have ended it).
TEST_F(WaylandParentWindowTest, ATokenGoesToTheCompositorWithAShownWindow)
{
    WaylandActivation activation;
    QRasterWindow window;
    EXPECT_FALSE(activation.activate(&window, "token")) << "a window not shown has no surface to activate";
    showAndWait(window);
    EXPECT_TRUE(activation.activate(&window, "token"));
    EXPECT_FALSE(activation.activate(&window, "")) << "no token, nothing asked";
    QRasterWindow next;
    showAndWait(next);
    EXPECT_TRUE(next.isExposed()) << "the connection broke";
}

}  // namespace
}  // namespace ostrel::test
