#include "app/platform/Pools.h"
#include "app/platform/ThreadPriority.h"
#include "app/support/AppTestSupport.h"
#include "ostrelkit/base/ParallelTasks.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace ostrel::test {
namespace {

// Runs `body` on a thread of its own, so that what it does to its priority stays there.
template <class Body>
void onOwnThread(Body body)
{
    std::thread(body).join();
}

TEST(ThreadPriorityTest, AThreadGoesToTheBackgroundValueUnlessAlreadyLowerAndItsThreadsInheritIt)
{
    struct Case {
        const char* what;
        int before;
        int after;
    };
    const int own = currentNiceness();
    const std::vector<Case> cases = {
        {"at the main thread's value", own, std::max(own, backgroundNiceness)},
        {"just above the background value", backgroundNiceness - 1, backgroundNiceness},
        {"already lower than the background value", backgroundNiceness + 5, backgroundNiceness + 5},
    };
    for (const Case& c : cases) {
        if (c.before < own)
            continue;  // an unprivileged thread cannot raise its priority back
        SCOPED_TRACE(c.what);
        onOwnThread([&] {
            ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), c.before), 0);
            EXPECT_TRUE(runInBackground());
            EXPECT_EQ(currentNiceness(), c.after);
            EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), c.after);
            int started = -100;
            std::thread([&] { started = currentNiceness(); }).join();
            EXPECT_EQ(started, c.after) << "a thread it starts afterwards";
        });
    }
    EXPECT_EQ(currentNiceness(), own) << "the calling thread is the only one lowered";
}

TEST(ThreadPriorityTest, ThePoolsJobsAndTheThreadsTheyStartRunInTheBackground)
{
    ensureApplication();
    const int own = currentNiceness();
    const int background = std::max(own, backgroundNiceness);
    Pools pools;
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> seen;
    const auto note = [&](std::string where) {
        const std::lock_guard lock(mutex);
        seen.emplace_back(std::move(where), currentNiceness());
    };
    for (const auto priority : {Pools::Priority::userInitiated, Pools::Priority::utility}) {
        const std::string name = priority == Pools::Priority::userInitiated ? "user-initiated" : "utility";
        for (int job = 0; job < 4; ++job) {
            pools.run(priority, [&, name] {
                note(name + " job");
                runTasks(4, 4, [&](size_t) { note(name + " job's parallel tasks"); });
            });
        }
    }
    pools.waitForJobs();
    pools.settle();
    ASSERT_FALSE(seen.empty());
    for (const auto& [where, niceness] : seen)
        EXPECT_EQ(niceness, background) << where;
    EXPECT_EQ(currentNiceness(), own);
}

// Qt splits large fills of a paint over its global pool and waits for them: those threads
// must not be made by a background thread, whose priority they would inherit.
TEST(ThreadPriorityTest, QtsPaintingHelpersKeepTheMainThreadsPriorityWhenBackgroundWorkStartsThem)
{
    ensureApplication();
    const int own = currentNiceness();
    const Pools pools;  // made on the main thread, as the application does
    QThreadPool* global = QThreadPool::globalInstance();
    const int count = global->maxThreadCount();
    std::mutex mutex;
    std::vector<int> seen;
    onOwnThread([&] {
        ASSERT_TRUE(runInBackground());
        // Every task waits for all the others, so each one has a pool thread of its own.
        std::latch together(count);
        for (int i = 0; i < count; ++i) {
            global->start([&] {
                {
                    const std::lock_guard lock(mutex);
                    seen.push_back(currentNiceness());
                }
                together.arrive_and_wait();
            });
        }
        global->waitForDone();
    });
    ASSERT_EQ(seen.size(), static_cast<size_t>(count));
    for (const int niceness : seen)
        EXPECT_EQ(niceness, own);
}

}  // namespace
}  // namespace ostrel::test
