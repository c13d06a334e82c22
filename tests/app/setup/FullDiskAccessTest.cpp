/*
 * Drives the access watcher with a fake clock and a scripted probe, so that polling, granting and
 * the "not yet" notice can be checked to the millisecond. start() probes at once and then every
 * second until a grant or cancelPolling(), while checkNow() is a single check that raises the
 * notice when it fails.
 */
#include "app/setup/FullDiskAccess.h"

#include "app/model/DatabaseAccess.h"
#include "app/support/FakeScheduler.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Probe = MessagesAccess::AccessProbe;

// A watcher whose probe answers what the test says and counts how often it was asked.
struct FullDiskAccessTest : ::testing::Test {
    test::FakeScheduler scheduler;
    DatabaseAccess needed;
    Probe answer = Probe::denied;
    int probes = 0;
    // Declared last because its probe uses the members above: it is built after them and destroyed
    // before them.
    FullDiskAccess access{scheduler, needed, [this] {
                              ++probes;
                              return answer;
                          }};
};

TEST_F(FullDiskAccessTest, StartingTwicePollsOnceASecond)
{
    // The second start() neither probes again nor adds a second timer, so the next probe comes at
    // 1000 ms and is the only one.
    access.start();
    access.start();
    EXPECT_EQ(probes, 1);
    EXPECT_TRUE(access.needed());
    scheduler.advance(999ms);
    EXPECT_EQ(probes, 1);
    scheduler.advance(1ms);
    EXPECT_EQ(probes, 2);
    answer = Probe::ok;
    scheduler.advance(1s);
    EXPECT_EQ(probes, 3);
    EXPECT_TRUE(access.granted());
    // The poll ends with the grant, and start() does nothing while it is held.
    scheduler.advance(5s);
    access.start();
    EXPECT_EQ(probes, 3);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(FullDiskAccessTest, AMissingFileKeepsPollingAndChangesNothing)
{
    answer = Probe::noDatabase;
    access.start();
    scheduler.advance(10s);
    // One probe at the start and one for each of the ten seconds.
    EXPECT_EQ(probes, 11);
    EXPECT_FALSE(access.needed());
    EXPECT_FALSE(access.granted());
    EXPECT_FALSE(access.notYet());
}

TEST_F(FullDiskAccessTest, CancellingWhileItWaitsEndsThePollWithoutAnotherTest)
{
    access.start();
    scheduler.advance(500ms);
    access.cancelPolling();
    scheduler.advance(5s);
    EXPECT_EQ(probes, 1);
    access.start();
    EXPECT_EQ(probes, 2);
}

TEST_F(FullDiskAccessTest, AfterAGrantOnlyAResetAndAClearedPollStartAgain)
{
    answer = Probe::ok;
    access.start();
    EXPECT_TRUE(access.granted());
    // Cancelling the poll does not take back the grant, so the start() after it still does nothing
    // until reset().
    access.cancelPolling();
    access.start();
    EXPECT_EQ(probes, 1);  // granted: nothing starts
    access.reset();
    answer = Probe::denied;
    access.start();
    EXPECT_EQ(probes, 2);
}

TEST_F(FullDiskAccessTest, EachFailedCheckShowsNotYetForItsOwnFullTime)
{
    struct Case {
        Probe answer;
        bool raisesNeeded;
    };
    for (const Case c : {Case{Probe::denied, true}, Case{Probe::noDatabase, false}}) {
        // Each case has its own flag, since a raised needed flag never falls back and would spoil
        // the second case.
        test::FakeScheduler clock;
        DatabaseAccess flag;
        FullDiskAccess watcher(clock, flag, [&c] { return c.answer; });
        watcher.checkNow();
        EXPECT_TRUE(watcher.notYet());
        EXPECT_EQ(watcher.needed(), c.raisesNeeded);
        clock.advance(1s);
        watcher.checkNow();
        // The first check's 2.4 s would end at 2.4 s on this clock. The second check at 1 s moves
        // the end to 3.4 s, so the notice still shows at 3.399 s.
        clock.advance(2399ms);
        EXPECT_TRUE(watcher.notYet()) << "2.4 s count from the second check";
        clock.advance(1ms);
        EXPECT_FALSE(watcher.notYet());
    }
}

TEST_F(FullDiskAccessTest, ASuccessfulCheckLeavesNotYetToItsTimer)
{
    access.checkNow();
    answer = Probe::ok;
    scheduler.advance(1s);
    access.checkNow();
    EXPECT_TRUE(access.granted());
    EXPECT_TRUE(access.notYet());
    // 1 s and 1.4 s make up the 2.4 s of the failed check; the grant in between neither shortens
    // nor extends them.
    scheduler.advance(1400ms);
    EXPECT_FALSE(access.notYet());
    access.reset();
    EXPECT_FALSE(access.granted());
    EXPECT_TRUE(access.needed()) << "needed never falls back";
}

}  // namespace
}  // namespace ostrel
