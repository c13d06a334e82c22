#include "ostrelkit/messagesdb/ChatDBSignal.h"
#include "support/FakeSteadyClock.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace ostrel;
using namespace std::chrono_literals;
using Probe = MessagesAccess::AccessProbe;
using ostrel::test::TempDir;
using FakeClock = ostrel::test::FakeSteadyClock;

namespace {

// Hands out the given signals in turn, then the last one for ever.
struct ScriptedRead {
    std::vector<ChatDBSignal> signals;
    int reads = 0;
    ChatDBSignal operator()() { return signals[std::min<size_t>(reads++, signals.size() - 1)]; }
};

const ChatDBSignal none{Probe::noDatabase, std::nullopt};
const ChatDBSignal denied{Probe::denied, std::nullopt};
ChatDBSignal ok(std::optional<int64_t> watermark) { return {Probe::ok, watermark}; }

}  // namespace

TEST(ChatDBSignal, AnyDifferenceFromTheBaselineEndsTheWait)
{
    const struct {
        const char* name;
        std::vector<ChatDBSignal> signals;
        int reads;  // including the baseline
    } cases[] = {
        {"database appears", {none, none, ok(5)}, 3},
        {"access granted", {denied, ok(5)}, 2},
        {"watermark grows", {ok(5), ok(7)}, 2},
        {"watermark shrinks", {ok(7), ok(5)}, 2},
        {"database becomes unreadable", {ok(5), ok(std::nullopt)}, 2},
        {"empty table gets its first row", {ok(0), ok(1)}, 2},
        // The baseline stays the first signal: back to it is no change, away from it is.
        {"baseline is kept", {ok(5), ok(5), ok(5), ok(6)}, 4},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        ScriptedRead read{c.signals};
        int activeChecks = 0;
        const bool changed = ChatDBSignal::waitForChange(
            10s, std::ref(read), [&] { return ++activeChecks, true; }, std::stop_token{}, clock);
        EXPECT_TRUE(changed) << c.name;
        EXPECT_EQ(read.reads, c.reads) << c.name;
        // One sleep of the full interval before every read after the baseline.
        EXPECT_EQ(clock.sleeps, c.reads - 1) << c.name;
        EXPECT_EQ(clock.elapsed(), (c.reads - 1) * SteadyClock::Duration(10s)) << c.name;
        EXPECT_EQ(activeChecks, c.reads - 1) << c.name;
    }
}

TEST(ChatDBSignal, InactiveCallerEndsTheWaitWithoutReading)
{
    FakeClock clock;
    ScriptedRead read{{ok(5)}};
    int activeChecks = 0;
    const bool changed = ChatDBSignal::waitForChange(
        10s, std::ref(read), [&] { return ++activeChecks < 3; }, std::stop_token{}, clock);
    EXPECT_FALSE(changed);
    EXPECT_EQ(activeChecks, 3);
    EXPECT_EQ(read.reads, 3);  // the baseline and two polls; none after the false answer
}

TEST(ChatDBSignal, StopEndsTheWaitAtTheNextCheck)
{
    // Before the first sleep: only the baseline is read.
    {
        FakeClock clock;
        ScriptedRead read{{ok(5)}};
        std::stop_source stop;
        stop.request_stop();
        EXPECT_FALSE(ChatDBSignal::waitForChange(10s, std::ref(read), [] { return true; }, stop.get_token(), clock));
        EXPECT_EQ(read.reads, 1);
        EXPECT_EQ(clock.sleeps, 0);
    }
    // During a sleep: the sleep is cut short and nothing more is read or asked.
    {
        FakeClock clock;
        ScriptedRead read{{ok(5)}};
        std::stop_source stop;
        clock.duringSleep = [&](int sleep) {
            if (sleep == 2)
                stop.request_stop();
        };
        int activeChecks = 0;
        EXPECT_FALSE(ChatDBSignal::waitForChange(
            10s, std::ref(read), [&] { return ++activeChecks, true; }, stop.get_token(), clock));
        EXPECT_EQ(read.reads, 2);
        EXPECT_EQ(activeChecks, 1);
        EXPECT_EQ(clock.elapsed(), SteadyClock::Duration(10s));
    }
    // During a read: the read finishes, then the wait ends without another sleep.
    {
        FakeClock clock;
        std::stop_source stop;
        int reads = 0;
        const auto read = [&] {
            if (++reads == 3)
                stop.request_stop();
            return ok(5);
        };
        EXPECT_FALSE(ChatDBSignal::waitForChange(10s, read, [] { return true; }, stop.get_token(), clock));
        EXPECT_EQ(reads, 3);
        EXPECT_EQ(clock.sleeps, 2);
    }
}

TEST(ChatDBSignal, StoppingAThreadWakesTheRealSleepAtOnce)
{
    // An hour-long interval: the thread can only end this test by being woken by the stop.
    std::optional<bool> result;
    int reads = 0;
    {
        std::jthread waiter([&](std::stop_token stop) {
            result = ChatDBSignal::waitForChange(
                1h, [&] { return ++reads, ok(5); }, [] { return true; }, stop);
        });
        // Leaving the scope requests the stop and joins.
    }
    EXPECT_EQ(result, false);
    EXPECT_LE(reads, 1);
}

TEST(ChatDBSignal, ReadingTheFile)
{
    TempDir dir;
    {
        sample::Fixture fixture(dir / "chat.db");
        const int64_t handle = fixture.addHandle({"+15550001"});
        const int64_t chat = fixture.addChat({}, {handle});
        fixture.addMessage({.text = "one", .date = sample::storedSeconds(2024, 1, 1), .handleId = handle}, {chat});
        fixture.addMessage({.text = "two", .date = sample::storedSeconds(2024, 1, 2), .handleId = handle}, {chat});
    }
    { sample::Fixture empty(dir / "empty.db"); }
    ostrel::test::writeFile(dir / "garbage.db", std::string(4096, 'x'));
    std::filesystem::create_directories(dir / "folder.db");

    int pauses = 0;
    const auto noPause = [&](double) { ++pauses; };
    EXPECT_EQ(ChatDBSignal::readAt(dir / "chat.db", noPause), ok(2));
    EXPECT_EQ(ChatDBSignal::readAt(dir / "empty.db", noPause), ok(0));
    EXPECT_EQ(ChatDBSignal::readAt(dir / "missing.db", noPause), none);
    // Readable but not a database: every error becomes an absent watermark.
    EXPECT_EQ(ChatDBSignal::readAt(dir / "garbage.db", noPause), ok(std::nullopt));
    EXPECT_EQ(ChatDBSignal::readAt(dir / "folder.db", noPause), ok(std::nullopt));
}
