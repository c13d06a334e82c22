#include "app/platform/Pools.h"
#include "app/support/AppTestSupport.h"
#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/base/WorkStop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace ostrel::test {
namespace {

// Whether work that gives way, asking from a thread of its own, finds a free place now.
bool placeForWorkThatGivesWay()
{
    bool found = false;
    std::thread([&found] {
        BudgetPlace other;
        other.pause();
        found = other.resumeIfFree();
    }).join();
    return found;
}

// A job on the pools is a working background thread: on a budget of one (two processors,
// one left to the window) work that gives way finds no place while the job runs, and finds
// one while the job waits on the clock.
TEST(PoolsTest, AJobHoldsAPlaceOfTheBackgroundBudgetExceptWhileItWaits)
{
    ensureApplication();
    setBackgroundBudget(1);
    Pools pools;
    for (const auto priority : {Pools::Priority::userInitiated, Pools::Priority::utility}) {
        SCOPED_TRACE(priority == Pools::Priority::userInitiated ? "user-initiated" : "utility");
        unsigned working = 0;
        bool placeWhileWorking = true;
        bool placeWhileWaiting = false;
        unsigned after = 0;
        pools.run(priority, [&] {
            working = backgroundThreadsWorking();
            placeWhileWorking = placeForWorkThatGivesWay();
            pools.beginWaiting();
            placeWhileWaiting = placeForWorkThatGivesWay();
            pools.endWaiting();
            after = backgroundThreadsWorking();
        });
        pools.waitForJobs();
        pools.settle();
        EXPECT_EQ(working, 1u);
        EXPECT_FALSE(placeWhileWorking);
        EXPECT_TRUE(placeWhileWaiting);
        EXPECT_EQ(after, 1u);
        EXPECT_EQ(backgroundThreadsWorking(), 0u) << "the place is given back when the job ends";
    }
    setBackgroundBudget(0);
}

// The way out asks the jobs to stop: a running job that checks ends, and one that starts after
// is asked from its start, so waiting for the jobs does not wait for their work.
TEST(PoolsTest, StopJobsAsksRunningAndLaterWorkToEnd)
{
    ensureApplication();
    Pools pools;
    std::promise<void> started;
    std::atomic<bool> runningHeard{false};
    std::atomic<bool> laterHeard{false};
    // Each job works until it is asked to stop, for a minute at the most.
    const auto workUntilAsked = [](std::atomic<bool>& heard) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!WorkStop::requested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        heard = WorkStop::requested();
        WorkStop::check();
    };
    pools.run(Pools::Priority::waiting, [&] {
        started.set_value();
        workUntilAsked(runningHeard);
    });
    started.get_future().wait();
    pools.stopJobs();
    pools.run(Pools::Priority::utility, [&] { workUntilAsked(laterHeard); });
    pools.waitForJobs();
    pools.settle();
    EXPECT_TRUE(runningHeard);
    EXPECT_TRUE(laterHeard);
    EXPECT_EQ(pools.inFlight(), 0) << "a job that ended by the stop still counts itself finished";
}

}  // namespace
}  // namespace ostrel::test
