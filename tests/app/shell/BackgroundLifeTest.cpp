#include "app/shell/BackgroundLife.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// A background instance goes once nothing needs it; each reason alone keeps it. The Quick Copy
// key the desktop handed it is one: a press after the panel went must still find it running.
TEST(BackgroundLifeTest, EachReasonAloneKeepsTheInstance)
{
    EXPECT_FALSE(BackgroundLife{}.keepsRunning());
    const BackgroundLife reasons[] = {
        {.ownsClipboard = true}, {.windowShown = true}, {.trayShown = true}, {.actionsRunning = true}, {.hotKeyHeld = true},
    };
    for (const BackgroundLife& life : reasons)
        EXPECT_TRUE(life.keepsRunning());
}

}  // namespace
}  // namespace ostrel::test
