#include "ostrelkit/base/FreshMemory.h"
#include "ostrelkit/base/ParallelTasks.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

TEST(ParallelTasks, TheDefaultCountIsTheProcessorsThisThreadMayRunOn)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(defaultThreadCount(), static_cast<unsigned>(CPU_COUNT(&before)));

    // Narrowed to one processor, as `taskset -c 0` would: one thread.
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned narrowed = defaultThreadCount();
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(narrowed, 1u);
}

// Sets the shared budget for one test and puts the default back afterwards.
struct BudgetForTest {
    explicit BudgetForTest(unsigned places) { setBackgroundBudget(places); }
    ~BudgetForTest() { setBackgroundBudget(0); }
};

TEST(ParallelTasks, HelpersStartOnlyWithinTheBudgetWhateverJobsHoldPlaces)
{
    struct Case {
        const char* what;
        unsigned budget;
        unsigned held;     // places held by pool jobs already working
        unsigned threads;  // asked of runTasks
        unsigned helpers;  // threads started besides the caller
    };
    const std::vector<Case> cases = {
        {"more asked than the budget allows", 3, 0, 8, 3},
        {"fewer asked than free", 3, 0, 2, 1},
        {"a job's place leaves the helpers alone", 3, 1, 8, 3},
        {"jobs over the budget leave them alone too", 1, 2, 8, 1},
        {"one thread asked", 3, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BudgetForTest budget(c.budget);
        std::vector<std::unique_ptr<BudgetPlace>> held;
        for (unsigned i = 0; i < c.held; ++i)
            held.push_back(std::make_unique<BudgetPlace>());
        std::mutex mutex;
        std::set<std::thread::id> threads;
        unsigned most = 0;
        runTasks(200, c.threads, [&](size_t) {
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            most = std::max(most, backgroundThreadsWorking());
        });
        EXPECT_EQ(most, c.held + c.helpers) << "threads working while the tasks ran";
        EXPECT_LE(threads.size(), 1 + c.helpers);
        EXPECT_EQ(backgroundThreadsWorking(), c.held) << "the helpers' places are back";
    }
}

// Parallel tasks inside parallel tasks (an export's steps, each split again) share the
// budget: the inner calls find it spent and run their tasks on their own callers.
TEST(ParallelTasks, NestedCallsShareTheBudget)
{
    const BudgetForTest budget(1);
    std::mutex mutex;
    std::set<std::thread::id> outer;
    std::set<std::thread::id> inner;
    runTasks(2, 2, [&](size_t) {
        const auto caller = std::this_thread::get_id();
        {
            const std::lock_guard lock(mutex);
            outer.insert(caller);
        }
        runTasks(100, 8, [&](size_t) {
            const std::lock_guard lock(mutex);
            inner.insert(std::this_thread::get_id());
            EXPECT_EQ(std::this_thread::get_id(), caller) << "an inner task left its caller";
        });
    });
    EXPECT_LE(inner.size(), 2u);
    EXPECT_EQ(backgroundThreadsWorking(), 0u);
}

// A job's place is never held back; work that gives way gets one only while the budget has
// room, for instance while the job waits; pausing and resuming twice counts once.
TEST(ParallelTasks, WorkThatGivesWayGetsAPlaceOnlyWhileTheBudgetHasRoom)
{
    const BudgetForTest budget(1);
    {
        BudgetPlace job;
        BudgetPlace measuring;
        measuring.pause();
        EXPECT_EQ(backgroundThreadsWorking(), 1u);
        EXPECT_FALSE(measuring.resumeIfFree());
        job.pause();
        job.pause();
        EXPECT_EQ(backgroundThreadsWorking(), 0u);
        EXPECT_TRUE(measuring.resumeIfFree());
        EXPECT_TRUE(measuring.resumeIfFree());
        EXPECT_EQ(backgroundThreadsWorking(), 1u);
        job.resume();
        job.resume();
        EXPECT_EQ(backgroundThreadsWorking(), 2u) << "a job is counted even over the budget";
    }
    EXPECT_EQ(backgroundThreadsWorking(), 0u);
}

TEST(ParallelTasks, ConcurrentCallersTogetherStayWithinTheBudget)
{
    const BudgetForTest budget(3);
    std::mutex mutex;
    unsigned most = 0;
    {
        std::vector<std::jthread> callers;
        for (int caller = 0; caller < 4; ++caller)
            callers.emplace_back([&] {
                runTasks(2000, 8, [&](size_t) {
                    const std::lock_guard lock(mutex);
                    most = std::max(most, backgroundThreadsWorking());
                });
            });
    }
    EXPECT_LE(most, 3u);
    EXPECT_EQ(backgroundThreadsWorking(), 0u);
}

// Faulting memory in never changes what it holds: not inside the range, not at its uneven
// ends, not around it; and fresh memory faulted in takes a copy as any memory does.
TEST(FreshMemory, FaultingInKeepsWhatTheMemoryHolds)
{
    constexpr size_t bytes = size_t{9} << 20;
    std::vector<unsigned char> memory(bytes);
    for (size_t i = 0; i < bytes; ++i)
        memory[i] = static_cast<unsigned char>(i * 131 + i / 4093);
    const std::vector<unsigned char> before = memory;
    struct Case {
        size_t offset;
        size_t length;
        unsigned threads;
    };
    const Case cases[] = {
        {0, bytes, 0},           {1, bytes - 2, 2},          {4095, (size_t{3} << 20) + 7, 3},
        {12345, 100, 4},         {0, 0, 2},                  {bytes / 2, bytes / 2, 8},
        {777, (size_t{5} << 20) + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        faultIn(memory.data() + c.offset, c.length, c.threads);
        EXPECT_TRUE(memory == before);
    }

    std::u16string text = u"head ";
    std::u16string part(size_t{3} << 20, u'x');
    part[12345] = u'\u00E9';
    text.reserve(text.size() + 2 * part.size());
    faultIn(text.data() + text.size(), 2 * part.size() * sizeof(char16_t), 2);
    text.append(part).append(part);
    EXPECT_EQ(text, u"head " + part + part);
}

// Work cut to the threads it gets: the plan hears how many there are before any task runs,
// and helpers beyond the tasks it asks for never start.
TEST(ParallelTasks, PlannedTasksFitTheThreadsTheBudgetGives)
{
    struct Case {
        const char* what;
        unsigned budget;
        unsigned held;     // helpers already taken by another runTasks
        unsigned threads;  // asked
        size_t tasks;      // the plan's answer; the threads it hears are (1 + helpers free)
        unsigned heard;
        unsigned most;     // threads running tasks at once, at most
    };
    const std::vector<Case> cases = {
        {"as many tasks as threads", 3, 0, 8, 4, 4, 4},
        {"fewer asked than free", 3, 0, 2, 2, 2, 2},
        {"fewer tasks than threads", 3, 0, 8, 2, 4, 2},
        {"more tasks than threads", 3, 0, 8, 9, 4, 4},
        {"no helper free", 1, 1, 8, 5, 1, 1},
        {"no task", 3, 0, 8, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BudgetForTest budget(c.budget);
        // Another caller's helpers hold places while this one plans.
        std::mutex gate;
        std::unique_lock closed(gate);
        std::jthread other;
        std::atomic<unsigned> othersStarted{0};
        if (c.held > 0) {
            other = std::jthread([&] {
                runTasks(c.held + 1, c.held + 1, [&](size_t) {
                    ++othersStarted;
                    const std::lock_guard wait(gate);
                });
            });
            while (othersStarted < c.held + 1)
                std::this_thread::yield();
        }
        unsigned heard = 0;
        std::mutex mutex;
        std::set<std::thread::id> threads;
        size_t ran = 0;
        runPlannedTasks(
            c.threads,
            [&](unsigned given) {
                heard = given;
                return c.tasks;
            },
            [&](size_t) {
                const std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
                ++ran;
            });
        closed.unlock();
        other = {};
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(ran, c.tasks);
        EXPECT_LE(threads.size(), c.most);
        EXPECT_EQ(backgroundThreadsWorking(), 0u) << "the helpers' places are back";
    }
}

TEST(ParallelTasks, APlanThatThrowsGivesItsHelpersBack)
{
    const BudgetForTest budget(3);
    bool ran = false;
    EXPECT_THROW(runPlannedTasks(
                     4, [](unsigned) -> size_t { throw std::runtime_error("no plan"); },
                     [&](size_t) { ran = true; }),
                 std::runtime_error);
    EXPECT_FALSE(ran);
    EXPECT_EQ(backgroundThreadsWorking(), 0u);
}

}  // namespace
}  // namespace ostrel
