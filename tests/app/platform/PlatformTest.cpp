#include "app/platform/DeviceSource.h"
#include "app/platform/linux/IniSettings.h"
#include "app/support/AppTestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stop_token>

namespace ostrel::test {
namespace {

TEST(IniSettingsTest, ValuesRoundTripThroughTheFileAndGarbledOnesReadAsMissing)
{
    ensureApplication();
    const TempDir folder;
    const auto file = folder / "org.ostrel.Ostrel/Ostrel.conf";
    {
        IniSettings settings(file);
        settings.setBoolean("groups.showSystemEvents", false);
        settings.setString("scope.targetID", "claude");
        settings.setData("redaction.anchors.v2", {0, 1, 2, 255});
        settings.setString("trim.dropReactions", "maybe");
    }
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(test::hasText(text, "showSystemEvents=false"));

    IniSettings settings(file);
    EXPECT_EQ(settings.boolean("groups.showSystemEvents"), false);
    EXPECT_EQ(settings.string("scope.targetID"), "claude");
    EXPECT_EQ(settings.data("redaction.anchors.v2"), (Settings::Data{0, 1, 2, 255}));
    EXPECT_FALSE(settings.boolean("trim.dropReactions")) << "a text that is no boolean reads as missing";
    EXPECT_FALSE(settings.string("redaction.anchors.v2"));
    EXPECT_FALSE(settings.data("scope.targetID"));
    EXPECT_FALSE(settings.contains("nothing.here"));
    settings.remove("scope.targetID");
    settings.flush();
    EXPECT_FALSE(IniSettings(file).contains("scope.targetID")) << "every write reaches the file";
}

TEST(IniSettingsTest, ReadsSeeEachChangeAtOnceAndTheFileEndsAsTheLastChangeLeftIt)
{
    ensureApplication();
    const TempDir folder;
    const auto file = folder / "org.ostrel.Ostrel/Ostrel.conf";
    std::map<std::string, std::optional<std::string>> expected;
    {
        IniSettings settings(file);
        // Quick changes, as a drag of a control makes them: the writer is busy with one
        // file while the next changes gather, and a removal may follow a write it has not
        // yet made.
        for (int i = 0; i < 300; ++i) {
            const std::string key = "range.step" + std::to_string(i % 7);
            if (i % 5 == 4) {
                settings.remove(key);
                expected[key] = std::nullopt;
            } else {
                settings.setString(key, std::to_string(i));
                expected[key] = std::to_string(i);
            }
            EXPECT_EQ(settings.string(key), expected[key]) << "read straight after change " << i;
        }
    }
    IniSettings reread(file);
    for (const auto& [key, value] : expected)
        EXPECT_EQ(reread.string(key), value) << key;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Ostrel.conf"}) << "no scratch file is left beside the settings";
}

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
