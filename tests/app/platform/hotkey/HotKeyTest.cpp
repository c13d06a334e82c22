/*
 * Checks two hot keys without a real key press: the X11 one must report itself unregistered on the
 * offscreen platform, and the hand-driven one must pass presses on to its action only when it was
 * made registered.
 */
#include "app/platform/hotkey/ManualHotKey.h"
#include "app/platform/hotkey/xcb/XcbHotKey.h"

#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(XcbHotKeyTest, IsNeverRegisteredOffX11)
{
    test::ensureApplication();
    int presses = 0;
    XcbHotKey key(QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_L), [&](const GlobalHotKey::Press&) {
        ++presses;
    });
    EXPECT_FALSE(key.isRegistered()) << "the tests run on the offscreen platform";
}

TEST(ManualHotKeyTest, PressesReachTheActionOnlyWhileRegistered)
{
    std::vector<uint32_t> times;
    ManualHotKey* made = nullptr;
    const auto key = ManualHotKey::maker(&made)([&](const GlobalHotKey::Press& press) { times.push_back(press.time); });
    ASSERT_EQ(made, key.get());
    made->press({7});
    EXPECT_EQ(times, std::vector<uint32_t>{7});

    // Made with false, the key is unregistered, so its press at 9 must leave the list at the
    // single 7.
    ManualHotKey refused([&](const GlobalHotKey::Press& press) { times.push_back(press.time); }, false);
    refused.press({9});
    EXPECT_EQ(times, std::vector<uint32_t>{7});
}

}  // namespace
}  // namespace ostrel
