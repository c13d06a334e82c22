// The desktop's activation of a real window, which needs the widgets of the shell's tests.

#include "app/platform/linux/DesktopActivation.h"

#include "app/support/AppTestSupport.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {
namespace {

// Under Wayland the token goes to the compositor with the window that is brought forward,
// spent once; the process environment, which other threads read, never changes. Elsewhere,
// and without a token, the compositor is not asked.
TEST(DesktopActivationWindow, UnderWaylandTheTokenGoesToTheCompositorWithTheWindow)
{
    struct Case {
        const char* platform;
        std::string token;
        bool handed;
    };
    const Case cases[] = {
        {"wayland", "token-1", true},
        {"wayland-egl", "token-2", true},
        {"wayland", "", false},
        {"xcb", "token-3", false},
    };
    qunsetenv("XDG_ACTIVATION_TOKEN");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.token);
        std::vector<std::pair<QWindow*, std::string>> handed;
        DesktopActivation activation{QString::fromLatin1(c.platform), [&handed](QWindow* window, const std::string& token) {
                                         handed.emplace_back(window, token);
                                         return true;
                                     }};
        activation.offer({c.token, ""});
        QWidget window;
        activation.bringForward(&window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")) << "the environment was changed";
        if (c.handed) {
            ASSERT_EQ(handed.size(), 1u);
            EXPECT_EQ(handed[0].first, window.windowHandle());
            EXPECT_EQ(handed[0].second, c.token);
        } else {
            EXPECT_TRUE(handed.empty());
        }
        // Spent once: the next window brought forward has no token of its own.
        QWidget next;
        activation.bringForward(&next);
        EXPECT_EQ(handed.size(), c.handed ? 1u : 0u);
    }
}

}  // namespace
}  // namespace ostrel::test
