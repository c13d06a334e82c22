#include "app/platform/linux/TerminationSignal.h"

#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// Asks for the end `count` times, then never comes back to the event loop, as a main
// thread waiting on a FIFO does; it gives up after the suite's bound.
[[noreturn]] void stuckAfter(int count)
{
    ensureApplication();
    TerminationSignal termination(nullptr, 1s);
    for (int i = 0; i < count; ++i)
        ::kill(::getpid(), SIGTERM);
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    std::_Exit(0);
}

}  // namespace

// However the application is stuck, SIGTERM ends it: at once when it is asked twice, and
// once its own quit has had its time when it is asked once.
TEST(TerminationSignalDeathTest, SigtermEndsAProcessWhoseQuitNeverComes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(stuckAfter(2), ::testing::KilledBySignal(SIGTERM), "") << "asked twice";
    EXPECT_EXIT(stuckAfter(1), ::testing::KilledBySignal(SIGTERM), "") << "asked once";
}

}  // namespace ostrel::test
