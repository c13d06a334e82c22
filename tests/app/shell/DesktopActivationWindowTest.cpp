// The desktop's activation of a real window, which needs the widgets of the shell's tests.

#include "app/platform/linux/DesktopActivation.h"

#include "app/support/AppTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Under Wayland the token goes where Qt's plugin takes it from for the next activation;
// elsewhere, and without a token, the environment stays as it is.
TEST(DesktopActivationWindow, UnderWaylandTheTokenIsWhereQtActivatesWithIt)
{
    struct Case {
        const char* platform;
        std::string token;
        QByteArray environment;
    };
    const Case cases[] = {
        {"wayland", "token-1", "token-1"},
        {"wayland-egl", "token-2", "token-2"},
        {"wayland", "", ""},
        {"xcb", "token-3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.token);
        qunsetenv("XDG_ACTIVATION_TOKEN");
        DesktopActivation activation{QString::fromLatin1(c.platform)};
        activation.offer({c.token, ""});
        QWidget window;
        activation.bringForward(&window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), c.environment);
        // Spent once: the next window brought forward has no token of its own.
        qunsetenv("XDG_ACTIVATION_TOKEN");
        QWidget next;
        activation.bringForward(&next);
        EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray());
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

}  // namespace
}  // namespace ostrel::test
