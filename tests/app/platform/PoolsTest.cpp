#include "app/platform/Pools.h"
#include "app/support/AppTestSupport.h"
#include "ostrelkit/base/ParallelTasks.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ostrel::test
