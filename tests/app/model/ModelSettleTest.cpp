/*
 * Pins down when the callback given to AppModel::settle() runs. A table first checks the rule on
 * bare facts. The fixture then opens one conversation, and its tests change the selection, the
 * render flag, the range or the database before starting a wait. The callback writes endedAfter,
 * so an empty value means the wait still runs. The fake clock moves only through run() or
 * home.advance(); home.settle() finishes queued work with the clock standing still.
 */
#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::test {
namespace {

using Kind = PageDetail::Kind;
using Facts = AppModel::SettleFacts;
using namespace std::chrono_literals;

struct FactsCase {
    const char* name;
    Facts facts;
    bool settled;
};

// Pending work outranks an answer: the loaded row with its own meter is settled, but turns
// unsettled once a render runs or a refresh waits. An answer counts only if it was made for the
// current selection, so the same empty page is settled with madeForSelection true and unsettled
// with it false.
TEST(SettleFactsTest, PendingWorkComesFirstThenAnAnswerMadeForTheSelection)
{
    // detail, rendering, fillInPending, hasMeter, hasSelection, madeForSelection
    const FactsCase cases[] = {
        {"nothing open, nothing pending", {Kind::none, false, false, false, false, false}, true},
        {"nothing open but a render runs", {Kind::none, true, false, false, false, false}, false},
        {"nothing open but a read runs", {Kind::loading, false, false, false, false, false}, false},
        {"a meter for the selection", {Kind::loaded, false, false, true, true, true}, true},
        {"a meter, and a topic refresh waits", {Kind::loaded, false, true, true, true, true}, false},
        {"a meter while the render runs", {Kind::loaded, true, false, true, true, true}, false},
        {"nothing in the range", {Kind::empty, false, false, false, true, true}, true},
        {"a failed read", {Kind::failed, false, false, false, true, true}, true},
        {"loaded, no meter yet", {Kind::loaded, false, false, false, true, true}, false},
        {"no page yet", {Kind::none, false, false, false, true, true}, false},
        {"the previous selection's empty page", {Kind::empty, false, false, false, true, false}, false},
        {"the previous selection's failed read", {Kind::failed, false, false, false, true, false}, false},
        {"the previous selection's meter", {Kind::loaded, false, false, true, true, false}, false},
    };
    for (const FactsCase& c : cases)
        EXPECT_EQ(c.facts.settled(), c.settled) << c.name;
}

class ModelSettleTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so without this
        // check the lines below would go on with a model that may not be ready.
        if (HasFatalFailure())
            return;
        ASSERT_GE(model->conversations().size(), 2u);
        first = model->conversations().at(0).id;
        second = model->conversations().at(1).id;
        model->select(first);
        // The first conversation's meter has to be on screen before a test begins; later tests
        // rely on it as the stale answer that must not end a wait.
        home.settle();
        ASSERT_TRUE(model->meter());
    }

    // Starts a wait that records when it ended, on the fake clock.
    void wait(Scheduler::Duration timeout = 12s)
    {
        // Read before settle(), which may run the callback before it returns; the callback
        // subtracts this value.
        started = home.scheduler.now();
        handle = model->settle(timeout, [this] { endedAfter = home.scheduler.now() - started; });
    }

    // Lets the model's work and the clock run for `by`, in small steps.
    void run(std::chrono::milliseconds by) { home.advance(by, step); }

    // The step bounds how finely an end can be timed: run(990ms) followed by run(10ms) lands
    // exactly on a deadline of one second.
    static constexpr std::chrono::milliseconds step{10};

    std::string first;
    std::string second;
    Scheduler::TimePoint started{};
    // Zero means the wait ended with no clock movement, while empty means it has not ended.
    // Comparing it with a duration fails on empty too.
    std::optional<Scheduler::Duration> endedAfter;
    Scheduler::Handle handle;
};

TEST_F(ModelSettleTest, ASettledModelEndsTheWaitBeforeItReturns)
{
    // Nothing runs between wait() and the check, so the callback must have been called inside
    // settle() itself.
    wait();
    EXPECT_EQ(endedAfter, Scheduler::Duration::zero()) << "a meter is there for the open conversation";

    model->select(std::nullopt);
    // Without the reset, the zero left by the first wait would satisfy the second check.
    endedAfter.reset();
    wait();
    EXPECT_EQ(endedAfter, Scheduler::Duration::zero()) << "nothing is open, so nothing will arrive";
}

TEST_F(ModelSettleTest, ARunningRenderKeepsEvenAnEmptySelectionWaiting)
{
    model->select(std::nullopt);
    model->setIsRenderingTranscript(true);
    wait();
    // Twenty steps of 10 ms pass while only the render flag holds the wait. Clearing it and
    // calling home.settle() adds no time, so the end is recorded at exactly 200 ms.
    run(200ms);
    EXPECT_FALSE(endedAfter);
    model->setIsRenderingTranscript(false);
    home.settle();
    ASSERT_TRUE(endedAfter);
    EXPECT_EQ(*endedAfter, std::chrono::duration_cast<Scheduler::Duration>(200ms)) << "as it came to rest";
}

TEST_F(ModelSettleTest, AZeroTimeoutEndsAtOnceEvenWhileWorkIsPending)
{
    model->select(second);
    wait(0s);
    EXPECT_EQ(endedAfter, Scheduler::Duration::zero());
    wait(-1s);
    EXPECT_EQ(endedAfter, Scheduler::Duration::zero());
}

// The wait ends as the change that brings the page to rest is over, not at a later look of
// its own: with no clock moving at all.
TEST_F(ModelSettleTest, TheWaitEndsAsThePageComesToRest)
{
    model->select(second);
    wait();
    EXPECT_FALSE(endedAfter);
    home.settle();
    ASSERT_TRUE(endedAfter);
    EXPECT_EQ(*endedAfter, Scheduler::Duration::zero());
    EXPECT_TRUE(model->isSettled());
    EXPECT_EQ(model->selectedID(), second);
}

// The wait is one of the page's commands: it ends after those given before it have run, and
// a command given after it waits for it.
TEST_F(ModelSettleTest, TheWaitTakesItsTurnAmongThePagesCommands)
{
    std::vector<std::string> order;
    model->select(second);
    model->whenSelectionCurrent([&] { order.push_back("before"); });
    started = home.scheduler.now();
    handle = model->settle(12s, [&] { order.push_back("wait"); });
    model->whenSelectionCurrent([&] { order.push_back("after"); });
    home.settle();
    EXPECT_EQ(order, (std::vector<std::string>{"before", "wait", "after"}));

    // One given for a conversation the user then leaves ends as the user goes on.
    order.clear();
    model->select(first);
    // The callback reads selectedID() when it runs, so the text "left " plus the second id shows
    // that the selection had already changed by the time the abandoned wait ended.
    handle = model->settle(12s, [&] { order.push_back("left " + model->selectedID().value_or("")); });
    model->select(second);
    home.settle();
    EXPECT_EQ(order, (std::vector<std::string>{"left " + second}));
}

TEST_F(ModelSettleTest, ANewSelectionWaitsForItsOwnMeter)
{
    model->select(second);
    wait();
    EXPECT_FALSE(endedAfter) << "the meter still on screen is the first conversation's";
    run(200ms);
    ASSERT_TRUE(endedAfter);
    EXPECT_EQ(model->selectedID(), second);
    ASSERT_TRUE(model->meter());
    EXPECT_EQ(model->meter()->messageCount, model->lastMessageCount());
    EXPECT_TRUE(model->detail().is(Kind::loaded));
}

TEST_F(ModelSettleTest, ThePreviousSelectionsEmptyPageDoesNotEndTheWait)
{
    const DateRange span = *model->recordsSpan();
    // The range lies wholly before the records: counting the span's start as day 0, it runs from
    // day -20 to day -10.
    model->setCustomRange(Date{span.lower.unixSeconds - 20 * 86400.0}, Date{span.lower.unixSeconds - 10 * 86400.0});
    model->recompute();
    home.settle();
    ASSERT_TRUE(model->detail().is(Kind::empty)) << "nothing of the first conversation is in that range";

    model->select(second);
    wait();
    EXPECT_FALSE(endedAfter) << "the empty page is still the first conversation's";
    run(200ms);
    ASSERT_TRUE(endedAfter);
    EXPECT_TRUE(model->meter()) << "the wait ended on the second conversation's own meter";
    EXPECT_TRUE(model->detail().is(Kind::loaded));
}

TEST_F(ModelSettleTest, AFailedReadEndsTheWait)
{
    // The database goes before the selection changes, so the read for the second conversation has
    // nothing to read from.
    model->setDb(nullptr);
    model->select(second);
    wait();
    EXPECT_FALSE(endedAfter);
    home.settle();
    ASSERT_TRUE(endedAfter) << "a failed read will not be followed by a meter";
    EXPECT_EQ(*endedAfter, Scheduler::Duration::zero());
    EXPECT_TRUE(model->detail().is(Kind::failed));
    EXPECT_FALSE(model->isRenderingTranscript());
}

TEST_F(ModelSettleTest, APageThatNeverComesEndsTheWaitAtTheDeadline)
{
    model->select(std::string("no such conversation"));
    // This is the table's "no page yet" row: a selection with no page and no work to bring one, so
    // only the deadline can end the wait.
    ASSERT_TRUE(model->detail().is(Kind::none));
    wait(1s);
    EXPECT_EQ(home.scheduler.pendingTimers(), 1u) << "its deadline, and no poll";
    run(990ms);
    EXPECT_FALSE(endedAfter);
    run(10ms);
    EXPECT_EQ(endedAfter, std::chrono::duration_cast<Scheduler::Duration>(1s));

    EXPECT_FALSE(model->awaitsSelection()) << "gone by its deadline, it holds back nothing given after it";
}

TEST_F(ModelSettleTest, APendingTopicRefreshDelaysTheEnd)
{
    // The open conversation already has its meter, so only this refresh can hold the wait back.
    model->schedulePayloadRefresh();
    wait();
    EXPECT_FALSE(endedAfter);
    run(400ms);
    ASSERT_TRUE(endedAfter);
    // A lower bound, because work after the refresh may take further steps; the 400 ms run leaves
    // room for it.
    EXPECT_GE(*endedAfter, 250ms) << "the refresh's quarter second ran first";
}

TEST_F(ModelSettleTest, ACancelledWaitNeverEnds)
{
    model->select(second);
    wait();
    handle.cancel();
    // Longer than the 200 ms in which an uncancelled wait on the same selection ends in the tests
    // above.
    run(500ms);
    EXPECT_FALSE(endedAfter);
}

TEST_F(ModelSettleTest, TheModelsEndDropsTheWait)
{
    model->select(second);
    wait();
    model.reset();
    // Twelve seconds is the default timeout of wait(), so the deadline itself passes after the
    // model is gone.
    home.advance(12s, 1s);
    EXPECT_FALSE(endedAfter);
}

}  // namespace
}  // namespace ostrel::test
