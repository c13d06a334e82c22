#include "app/platform/DeviceSource.h"
#include "app/support/AppTestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stop_token>

namespace ostrel::test {
namespace {

TEST(MachineIDTest, FirstUsableFileWins)
{
    const TempDir folder;
    writeFile(folder / "empty", std::string("\n"));
    writeFile(folder / "uninitialized", std::string("uninitialized\n"));
    writeFile(folder / "id", std::string("  0123456789abcdef0123456789abcdef \n"));
    writeFile(folder / "other", std::string("ffff\n"));
    struct Case {
        std::vector<std::string> files;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {{"id", "other"}, "0123456789abcdef0123456789abcdef"},
        {{"missing", "other"}, "ffff"},
        {{"empty", "uninitialized"}, std::nullopt},
        {{"uninitialized", "other"}, "ffff"},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::filesystem::path> paths;
        for (const std::string& name : c.files)
            paths.push_back(folder / name);
        EXPECT_EQ(readMachineID(paths), c.expected) << "case " << (&c - cases.data());
    }
}

TEST(FakeSchedulerTest, TimersFireInOrderAndCancelledOnesNever)
{
    ensureApplication();
    Pools pools;
    FakeScheduler scheduler(&pools);
    std::vector<int> fired;
    scheduler.schedule(std::chrono::seconds(3), [&] { fired.push_back(3); });
    const Scheduler::Handle cancelled = scheduler.schedule(std::chrono::seconds(2), [&] { fired.push_back(2); });
    scheduler.schedule(std::chrono::seconds(1), [&] {
        fired.push_back(1);
        scheduler.schedule(std::chrono::seconds(1), [&] { fired.push_back(21); });
    });
    cancelled.cancel();
    scheduler.advance(std::chrono::seconds(3));
    EXPECT_EQ(fired, (std::vector<int>{1, 21, 3}));
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST(FakeSchedulerTest, ASleeperIsWaitingNotWorking)
{
    ensureApplication();
    Pools pools;
    FakeScheduler scheduler(&pools);
    std::atomic<bool> woke = false;
    pools.run(Pools::Priority::utility, [&] {
        scheduler.sleepUntil(scheduler.now() + std::chrono::seconds(10), {});
        woke = true;
    });
    pools.settle();
    EXPECT_EQ(scheduler.sleepers(), 1u);
    EXPECT_FALSE(woke);
    scheduler.advance(std::chrono::seconds(10));
    pools.settle();
    EXPECT_TRUE(woke);
}

// A stop that lands while a thread is just starting its sleep: once the stop has been
// asked for, that sleeper is gone from the list and counts as working until its job ends,
// so a settle after the stop never returns while it is still listed. The moment between
// joining the list and hearing the stop is short, so the stop is tried right as many
// sleeps begin.
TEST(FakeSchedulerTest, AStoppedSleeperIsNeverLeftListed)
{
    ensureApplication();
    Pools pools;
    FakeScheduler scheduler(&pools);
    for (int round = 0; round < 2000; ++round) {
        std::stop_source stop;
        pools.run(Pools::Priority::utility, [&scheduler, token = stop.get_token()] {
            scheduler.sleepUntil(scheduler.now() + std::chrono::seconds(10), token);
        });
        pools.settle();
        stop.request_stop();
        pools.settle();
        ASSERT_EQ(scheduler.sleepers(), 0u) << "round " << round;
    }
}

}  // namespace
}  // namespace ostrel::test
