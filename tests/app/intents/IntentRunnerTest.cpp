/*
 * Checks the whole course of an IntentRunner action on the fake model. A copy first needs a usable
 * list, finished setup and a known conversation; then it borrows the model, sets conversation,
 * range and AI, waits for the output, asks the gate and copies. Whatever the end, the user's
 * choices go back. The tests set the fake's fields to force one particular end and then read the
 * outcome and the log, where the order of entries matters as much as their presence. Opening is
 * the exception: it changes the selection for good.
 */
#include "app/intents/IntentRunner.h"

#include "app/intents/FakeIntentModel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::test {
namespace {

using Kind = OstrelIntentError::Kind;
using Decision = OutputGate::Decision;
using namespace std::chrono_literals;

class IntentRunnerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeIntentModel> model = std::make_shared<FakeIntentModel>();

    // Runs a copy to its end on the fake clock.
    IntentRunner::CopyOutcome copy(const std::string& id = "chat:b", DatePreset preset = DatePreset::thirtyDays,
                                   std::optional<std::string> target = std::nullopt)
    {
        std::optional<IntentRunner::CopyOutcome> outcome;
        // The outcome is written by the callback, which may run inside this call or later from the
        // clock. The runner is a temporary, so the pending steps must not rely on it.
        IntentRunner(model).copy(id, preset, target, [&outcome](IntentRunner::CopyOutcome o) { outcome = std::move(o); });
        // 600 steps of 100 ms cover 60 s of fake time, enough for the 30 s that a copy may wait
        // for a list still loading.
        for (int i = 0; i < 600 && !outcome; ++i)
            model->clock.advance(100ms);
        EXPECT_TRUE(outcome) << "the copy never ended";
        return outcome.value_or(OstrelIntentError::of(Kind::appNotReady));
    }

    // No value means that the copy succeeded, so tables can hold nullopt for the good cases.
    static std::optional<Kind> errorOf(const IntentRunner::CopyOutcome& outcome)
    {
        if (const auto* error = std::get_if<OstrelIntentError>(&outcome))
            return error->kind;
        return std::nullopt;
    }

    // The whole entry has to match, argument included: "select chat:b" is found, a bare "select"
    // is not.
    bool logged(const std::string& entry) const
    {
        return std::find(model->log.begin(), model->log.end(), entry) != model->log.end();
    }
    int settles() const { return static_cast<int>(std::count(model->log.begin(), model->log.end(), "settle")); }
};

TEST_F(IntentRunnerTest, APhaseWithoutAUsableListEndsAsItsError)
{
    struct Case {
        const char* name;
        ModelPhase phase;
        std::optional<ModelPhase> afterStart;
        std::optional<std::pair<std::chrono::milliseconds, ModelPhase>> loaded;
        std::optional<Kind> error;
        // Whether the runner had to call start. In the table only the checking phase needs it; the
        // other phases already decide the outcome.
        bool started;
    };
    const ModelPhase loading = ModelPhase::of(ModelPhase::Kind::loadingConversations);
    const ModelPhase ready = ModelPhase::of(ModelPhase::Kind::ready);
    // The two loading rows lie on either side of the limit: a list after 2 s is used, while one
    // after 31 s comes too late for the 30 s wait and ends as appNotReady.
    const std::vector<Case> cases{
        {"no access found at start", ModelPhase::checking(), ModelPhase::of(ModelPhase::Kind::needsAccess), {},
         Kind::needsFullDiskAccess, true},
        {"list arrives in 2 s", ModelPhase::checking(), loading, std::pair{2000ms, ready}, std::nullopt, true},
        {"list still loading after 30 s", ModelPhase::checking(), loading, std::pair{31000ms, ready}, Kind::appNotReady,
         true},
        {"syncing", ModelPhase::downloading(10), {}, {}, Kind::stillSyncing, false},
        {"empty", ModelPhase::of(ModelPhase::Kind::empty), {}, {}, Kind::noConversations, false},
        {"no database", ModelPhase::of(ModelPhase::Kind::noDatabase), {}, {}, Kind::noConversations, false},
        {"failed", ModelPhase::failed("disk"), {}, {}, Kind::cannotRead, false},
        {"unsupported", ModelPhase::unsupported({}), {}, {}, Kind::cannotRead, false},
        {"ready", ready, {}, {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A new model per case brings a new log and clock, so no entry or pending callback carries
        // over.
        model = std::make_shared<FakeIntentModel>();
        model->currentPhase = c.phase;
        model->afterStart = c.afterStart;
        model->loaded = c.loaded;
        const IntentRunner::CopyOutcome outcome = copy();
        EXPECT_EQ(errorOf(outcome), c.error) << c.name;
        EXPECT_EQ(logged("start"), c.started) << c.name;
        if (c.error) {
            EXPECT_FALSE(logged("beginBorrow")) << c.name << ": nothing changes before the list is there";
        }
    }
}

TEST_F(IntentRunnerTest, TheListWaitsBrieflyForTheAddressBooksFirstAnswer)
{
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> askedBefore;  // the start; none: not being asked
        std::optional<std::chrono::milliseconds> answersAfter;  // the start
        std::chrono::milliseconds listedAfter;
    };
    // Taken from the runner, so the table follows when the wait is changed. The rows assume that
    // it is longer than 1500 ms; otherwise the expected time in "asked a while ago" would be
    // negative.
    const std::chrono::milliseconds longest = IntentRunner::addressBookWait;
    // The wait counts from the first question, not from the start. Asked 1500 ms earlier, only the
    // rest, longest minus 1500 ms, is still waited; asked longer ago than the whole wait, the list
    // comes at once. An answer ends the wait early, as in the row with 600 ms.
    const std::vector<Case> cases{
        {"not being asked", std::nullopt, std::nullopt, 0ms},
        {"answers within the wait", 0ms, 600ms, 600ms},
        {"never answers", 0ms, std::nullopt, longest},
        {"answers after the wait", 0ms, longest + 5000ms, longest},
        {"asked a while ago", 1500ms, std::nullopt, longest - 1500ms},
        {"asked longer ago than the wait", longest + 3000ms, std::nullopt, 0ms},
    };
    for (const Case& c : cases) {
        model = std::make_shared<FakeIntentModel>();
        // Moves the clock on before the start is noted, so that a question asked up to longest
        // plus 3000 ms earlier still falls after the clock's beginning.
        model->clock.advance(longest + 10000ms);
        model->currentPhase = ModelPhase::checking();
        model->afterStart = ModelPhase::of(ModelPhase::Kind::ready);
        const Scheduler::TimePoint began = model->clock.now();
        if (c.askedBefore)
            model->bookAsked = began - *c.askedBefore;
        model->bookAnswers = c.answersAfter;
        std::optional<Scheduler::TimePoint> listed;
        std::optional<OstrelIntentError> error;
        // A late or missing answer from the address book is no error: the list is handed over with
        // the names known so far.
        IntentRunner::loadList(*model, [&](std::optional<OstrelIntentError> e) {
            listed = model->clock.now();
            error = std::move(e);
        });
        // The limit is one second past the longest wait, so a list that never comes ends the loop
        // and fails the assertion below instead of hanging the test.
        while (!listed && model->clock.now() - began <= longest + 1000ms)
            model->clock.advance(IntentRunner::listPoll);
        ASSERT_TRUE(listed) << c.name;
        EXPECT_FALSE(error) << c.name << ": the list is there, with the names at hand";
        // Within one poll of the answer, or of the end of the wait.
        EXPECT_GE(*listed - began, c.listedAfter) << c.name;
        EXPECT_LE(*listed - began, c.listedAfter + IntentRunner::listPoll) << c.name;
    }
}

TEST_F(IntentRunnerTest, EveryExitPutsTheUsersChoicesBack)
{
    struct Case {
        const char* name;
        std::function<void(FakeIntentModel&)> arrange;
        std::optional<Kind> error;
        bool borrowed;  // the runner touched the selection at all
        bool copied;
    };
    // The first two rows fail before the borrow begins, the others after it. In the last row the
    // copy was attempted and refused, so copied is true although the outcome is an error. Removing
    // the last conversation takes away chat:b, the one being copied.
    const std::vector<Case> cases{
        {"setup not finished", [](FakeIntentModel& m) { m.onboarded = false; }, Kind::needsSetup, false, false},
        {"unknown conversation", [](FakeIntentModel& m) { m.conversationList.pop_back(); }, Kind::notFound, false, false},
        {"copied", [](FakeIntentModel&) {}, std::nullopt, true, true},
        {"flagged", [](FakeIntentModel& m) { m.decisions = {Decision::warn(2)}; }, Kind::sensitive, true, false},
        {"topic missing",
         [](FakeIntentModel& m) {
             m.decisions = {Decision::blocked(OutputGate::Block::because("Fill in the topic first."))};
             m.fillIn = false;
         },
         Kind::needsTopic, true, false},
        {"file being prepared", [](FakeIntentModel& m) { m.decisions = {Decision::blocked(OutputGate::Block::preparingFile())}; },
         Kind::stillPreparing, true, false},
        {"clipboard refused", [](FakeIntentModel& m) { m.clipboardNotice = "Not copied. The clipboard did not take the text."; },
         Kind::clipboardMissed, true, true},
    };
    for (const Case& c : cases) {
        model = std::make_shared<FakeIntentModel>();
        c.arrange(*model);
        const ContextTarget userTarget = model->current;
        const PlanTier userPlan = model->currentPlan;
        // Conversation, range and AI all differ from the fake's starting values (chat:a, all,
        // chatgpt), so the runner has something to put back in each.
        const IntentRunner::CopyOutcome outcome = copy("chat:b", DatePreset::thirtyDays, "claude");
        EXPECT_EQ(errorOf(outcome), c.error) << c.name;
        EXPECT_EQ(logged("copyPayload"), c.copied) << c.name;
        EXPECT_EQ(logged("beginBorrow"), c.borrowed) << c.name;
        EXPECT_FALSE(model->borrowing) << c.name << ": the borrow ends with the action";
        EXPECT_EQ(model->current, userTarget) << c.name;
        EXPECT_EQ(model->currentPlan, userPlan) << c.name;
        if (c.borrowed) {
            // The restore runs last, in its order: the place, the AI, the plan.
            const std::vector<std::string> tail(model->log.end() - 3, model->log.end());
            // The plan has to come last, because setting a different target resets it. In the
            // other order the user would be left on the conservative tier instead of Plus.
            EXPECT_EQ(tail, (std::vector<std::string>{"endBorrow", "setTarget chatgpt", "setPlan Plus"})) << c.name;
        } else {
            // The prefix "set" also matches "settle", so this rules out a wait as well as a change
            // of target or plan.
            EXPECT_TRUE(std::none_of(model->log.begin(), model->log.end(),
                                     [](const std::string& e) { return e.starts_with("select") || e.starts_with("set"); }))
                << c.name << ": nothing was changed";
        }
    }
}

TEST_F(IntentRunnerTest, ACopyNamesTheConversationAndTheAIItWasMadeFor)
{
    IntentRunner::CopyOutcome outcome = copy("chat:b", DatePreset::thirtyDays, "claude");
    EXPECT_EQ(outcome, IntentRunner::CopyOutcome(IntentRunner::Copied{"Ben", "Claude"}));
    EXPECT_TRUE(logged("applyPreset"));
    const auto begin = std::find(model->log.begin(), model->log.end(), "beginBorrow");
    const auto select = std::find(model->log.begin(), model->log.end(), "select chat:b");
    EXPECT_LT(begin, select) << "the borrow begins before the selection changes";

    // The range and AI already chosen: no recompute, no other AI.
    model = std::make_shared<FakeIntentModel>();
    // chat:a and the full range are what the fake starts with, so there is nothing to select and
    // no range to apply.
    outcome = copy("chat:a", DatePreset::all, std::nullopt);
    EXPECT_EQ(outcome, IntentRunner::CopyOutcome(IntentRunner::Copied{"Ann", "ChatGPT"}));
    EXPECT_FALSE(logged("applyPreset"));
    EXPECT_FALSE(logged("select chat:a"));
    EXPECT_EQ(model->currentPlan.plan, "Plus") << "the user's own plan for the same AI";

    // An AI the catalogue lacks changes nothing.
    model = std::make_shared<FakeIntentModel>();
    // Removes claude from the catalogue. The copy then goes ahead for the current AI, and the
    // outcome names ChatGPT, the one actually used, rather than the one asked for.
    model->catalog.pop_back();
    outcome = copy("chat:a", DatePreset::all, "claude");
    EXPECT_EQ(outcome, IntentRunner::CopyOutcome(IntentRunner::Copied{"Ann", "ChatGPT"}));
}

TEST_F(IntentRunnerTest, FlaggedItemsAreCountedInTheSentence)
{
    // The count given by the gate has to reach the error unchanged, for one item as for several.
    for (int count : {1, 4}) {
        model = std::make_shared<FakeIntentModel>();
        model->decisions = {Decision::warn(count)};
        const IntentRunner::CopyOutcome outcome = copy();
        EXPECT_EQ(outcome, IntentRunner::CopyOutcome(OstrelIntentError::sensitive(count)));
        EXPECT_FALSE(logged("copyPayload"));
    }
    EXPECT_EQ(OstrelIntentError::sensitive(4).message(),
              "Ostrel found 4 items that look sensitive. Open Ostrel to review them before you copy.");
}

TEST_F(IntentRunnerTest, ATooLongPayloadIsToldForTheAIOfTheCopy)
{
    struct Case {
        PromptKind kind;
        int64_t apiWindow;
        PayloadRoute route;
    };
    // The rows share a meter whose first figure is 100000. That fits an apiWindow of 200000, where
    // the kind of prompt chooses the route, narrowing for holistic and upload for needle. It does
    // not fit 50000, so the same holistic prompt becomes overCapacity.
    for (const Case& c : std::vector<Case>{{PromptKind::holistic, 200000, PayloadRoute::overHolisticNarrow},
                                           {PromptKind::needle, 200000, PayloadRoute::overNeedleUpload},
                                           {PromptKind::holistic, 50000, PayloadRoute::overCapacity}}) {
        model = std::make_shared<FakeIntentModel>();
        // The gate blocks with a reason while fillIn stays true, so the runner looks to the meter
        // and prompt for the cause instead of reporting a missing topic.
        model->decisions = {Decision::blocked(OutputGate::Block::because("Too long to paste."))};
        model->currentMeter = TokenMeter{100000, 20000, "Claude Free", 300, c.apiWindow};
        Prompt prompt;
        prompt.kind = c.kind;
        model->prompt = prompt;
        const IntentRunner::CopyOutcome outcome = copy("chat:b", DatePreset::all, "claude");
        // The error names Claude although the model is back on ChatGPT once the copy ends, so the
        // name has to belong to the copy's AI and not to the restored one.
        EXPECT_EQ(outcome, IntentRunner::CopyOutcome(OstrelIntentError::tooLong(c.route, "Claude")))
            << rawValue(c.route);
    }
}

TEST_F(IntentRunnerTest, AnOutputNotReadyIsWaitedForOnceMore)
{
    // The first settle ends in notReady, the second in proceed, so the copy goes through after two
    // waits.
    model->decisions = {Decision::notReady(), Decision::proceed()};
    EXPECT_FALSE(errorOf(copy()));
    EXPECT_EQ(settles(), 2);

    model = std::make_shared<FakeIntentModel>();
    // The proceed in third place would let a third try succeed. Ending with stillPreparing shows
    // that the runner stops asking after the second notReady.
    model->decisions = {Decision::notReady(), Decision::notReady(), Decision::proceed()};
    EXPECT_EQ(errorOf(copy()), Kind::stillPreparing);
    EXPECT_EQ(settles(), 2) << "no third wait";
    EXPECT_FALSE(logged("copyPayload"));
}

TEST_F(IntentRunnerTest, WhatTheWaitLeavesDecidesBeforeTheGate)
{
    // The user opens another conversation, or another range, while the copy waits.
    model->duringSettle = [m = model.get()] { m->selected = "chat:a"; };
    // The gate's default answer is proceed, so this error can only come from the runner comparing
    // the selection again after the wait. Without that comparison the payload of the wrong
    // conversation would be copied.
    EXPECT_EQ(errorOf(copy()), Kind::stillPreparing);
    EXPECT_FALSE(logged("copyPayload"));

    model = std::make_shared<FakeIntentModel>();
    // The hook captures a plain pointer. A shared one stored inside the model itself would form a
    // cycle and keep the model alive for good.
    model->duringSettle = [m = model.get()] { m->currentPreset = DatePreset::year; };
    EXPECT_EQ(errorOf(copy()), Kind::stillPreparing);

    // The conversation could not be read: no waiting out the clock, no "no messages".
    model = std::make_shared<FakeIntentModel>();
    model->duringSettle = [m = model.get()] { m->failedPage = true; };
    EXPECT_EQ(errorOf(copy()), Kind::cannotRead);
    // A failed page ends the copy after its first wait, since waiting again would not bring the
    // messages.
    EXPECT_EQ(settles(), 1);
}

TEST_F(IntentRunnerTest, WhileQuickCopyBorrowsTheModelItsBorrowStays)
{
    // Somebody else's borrow is already under way when the copy starts. The runner must neither
    // begin a second one nor end this one, because the owner still relies on it.
    model->borrowing = true;
    const IntentRunner::CopyOutcome outcome = copy("chat:b", DatePreset::thirtyDays, "claude");
    EXPECT_FALSE(errorOf(outcome));
    EXPECT_FALSE(logged("beginBorrow"));
    EXPECT_FALSE(logged("endBorrow"));
    EXPECT_TRUE(model->borrowing);
    EXPECT_EQ(model->selected, "chat:b") << "the panel puts the main window's conversation back itself";
    // The AI and plan are put back by the runner even so; only the conversation is left for the
    // borrow's owner to restore.
    EXPECT_EQ(model->current.id, "chatgpt");
    EXPECT_EQ(model->currentPlan.plan, "Plus");
}

TEST_F(IntentRunnerTest, OpeningBringsTheWindowAndSelectsOnlyAKnownConversation)
{
    struct Case {
        const char* name;
        ModelPhase phase;
        std::string id;
        std::optional<std::string> selected;
    };
    // The fake starts on chat:a, so that value in the last column means the selection was left
    // alone. With no access, even an ID that is in the list is not selected.
    for (const Case& c : std::vector<Case>{{"known", ModelPhase::of(ModelPhase::Kind::ready), "chat:b", "chat:b"},
                                           {"unknown", ModelPhase::of(ModelPhase::Kind::ready), "chat:x", "chat:a"},
                                           {"no access", ModelPhase::of(ModelPhase::Kind::needsAccess), "chat:b", "chat:a"}}) {
        model = std::make_shared<FakeIntentModel>();
        model->currentPhase = c.phase;
        bool done = false;
        IntentRunner(model).open(c.id, [&done] { done = true; });
        // No clock step comes before this check, so with these phases an open has to finish inside
        // the call.
        EXPECT_TRUE(done) << c.name;
        // The window comes first in every case, including the failing ones, so the user sees the
        // application even when the conversation cannot be shown.
        EXPECT_EQ(model->log.front(), "openMainWindow") << c.name;
        EXPECT_EQ(model->selected, c.selected) << c.name;
        EXPECT_FALSE(logged("beginBorrow")) << c.name << ": an open changes the selection for good";
    }
}

}  // namespace
}  // namespace ostrel::test
