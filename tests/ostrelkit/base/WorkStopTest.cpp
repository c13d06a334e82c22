// The flags that ask a thread's work to stop: nested scopes, and only the thread that set them.

#include "ostrelkit/base/WorkStop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ostrel;

namespace {

TEST(WorkStop, AnyFlagOfTheThreadsScopesAsksAndOnlyThatThreadHearsIt)
{
    EXPECT_FALSE(WorkStop::requested()) << "a thread without a scope is never asked";
    std::atomic<bool> quitting{false};
    std::atomic<bool> cancelled{false};
    const WorkStop::Scope outer(quitting);
    {
        const WorkStop::Scope inner(cancelled);
        EXPECT_FALSE(WorkStop::requested());
        quitting = true;
        EXPECT_TRUE(WorkStop::requested()) << "the outer flag asks inside the inner scope";
        bool elsewhere = true;
        std::thread([&elsewhere] { elsewhere = WorkStop::requested(); }).join();
        EXPECT_FALSE(elsewhere) << "another thread's work is not asked";
        quitting = false;
        cancelled = true;
        EXPECT_THROW(WorkStop::check(), WorkStopped);
    }
    EXPECT_FALSE(WorkStop::requested()) << "the inner flag asks no more once its scope ended";
    EXPECT_NO_THROW(WorkStop::check());
}

}  // namespace
