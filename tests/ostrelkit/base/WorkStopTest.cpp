// The flags that ask a thread's work to stop: nested scopes, and only the thread that set them.

#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/base/WorkStop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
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

// Work split over helper threads is asked to stop with its caller: each of two tasks, one on
// the caller and one on a helper, waits until both have started, then reads the flag.
TEST(WorkStop, HelperThreadsOfTheCallerHearItsFlags)
{
    setBackgroundBudget(1);
    std::atomic<bool> stop{true};
    const WorkStop::Scope scope(stop);
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
    std::atomic<int> heard{0};
    runTasks(2, 2, [&](size_t) {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return threads.size() == 2; });
        heard += WorkStop::requested() ? 1 : 0;
    });
    setBackgroundBudget(0);
    EXPECT_EQ(threads.size(), 2u) << "the two tasks ran on two threads";
    EXPECT_EQ(heard, 2);
}

}  // namespace
