/*
 * Implements IntentModel over public fields, so a test can fix each answer in advance and
 * afterwards read the order in which the runner changed things. Methods that act append to the log
 * before they change state, while the plain queries leave no entry. Delayed effects of start and
 * settle are scheduled on the model's own clock, so they happen only when the test advances it.
 */
#pragma once

// A model for the runner's tests: plain state the test sets, every change the runner makes
// written to a log, and waits that pass on the fake scheduler.

#include "app/intents/IntentModel.h"
#include "app/support/FakeScheduler.h"

#include <deque>

namespace ostrel::test {

class FakeIntentModel final : public IntentModel {
public:
    FakeIntentModel()
    {
        conversationList = {conversation("chat:a", "Ann"), conversation("chat:b", "Ben")};
        catalog = {ContextTarget{"chatgpt", "ChatGPT", 128000, {{"Free", 8000}, {"Plus", 32000}}},
                   ContextTarget{"claude", "Claude", 200000, {{"Free", 20000}, {"Pro", 100000}}}};
        current = catalog[0];
        // The user starts on the second tier, Plus. A restore that calls setTarget and forgets
        // setPlan would end on the conservative tier, so the tests can tell the two apart.
        currentPlan = current.pasteTiers[1];
    }

    static Conversation conversation(std::string id, std::string name)
    {
        Conversation c;
        c.id = std::move(id);
        c.displayName = std::move(name);
        c.isContact = true;
        return c;
    }

    // The clock belongs to the model, so a test that replaces the model also starts on a fresh
    // clock with an empty log.
    FakeScheduler clock;
    std::vector<std::string> log;

    ModelPhase currentPhase = ModelPhase::of(ModelPhase::Kind::ready);
    // The phase a start leaves, and the phase the list reaches after `loadTime`.
    std::optional<ModelPhase> afterStart;
    // The delay counts from the call to start; without a start this phase is never reached.
    std::optional<std::pair<std::chrono::milliseconds, ModelPhase>> loaded;
    std::vector<Conversation> conversationList;
    // Set: the address book is being asked for the first time, since then; it answers that
    // long after the start (never, when absent).
    std::optional<Scheduler::TimePoint> bookAsked;
    std::optional<std::chrono::milliseconds> bookAnswers;
    bool onboarded = true;
    std::optional<std::string> selected = std::string("chat:a");
    DatePreset currentPreset = DatePreset::all;
    bool failedPage = false;
    std::vector<ContextTarget> catalog;
    ContextTarget current;
    PlanTier currentPlan;
    bool borrowing = false;
    // The gate's answers, one per question; the last one repeats.
    mutable std::deque<OutputGate::Decision> decisions{OutputGate::Decision::proceed()};
    // When the gate blocks with a reason, false here makes the runner end with needsTopic.
    bool fillIn = true;
    std::optional<TokenMeter> currentMeter;
    std::optional<Prompt> prompt;
    // Absent means the clipboard took the text. A text set here is the notice of a refused copy,
    // and the runner reports it as clipboardMissed.
    std::optional<std::string> clipboardNotice;
    // Runs at the end of each settle, before the runner reads the model again.
    std::function<void()> duringSettle;
    std::chrono::milliseconds settleTime{200};

    Scheduler& scheduler() override { return clock; }
    ModelPhase phase() const override { return currentPhase; }
    // The phase from afterStart is in place before done is called, and done runs inside this call,
    // so the caller's callback already sees it. The loaded phase and the address book's answer
    // come later, as the clock advances.
    void start(std::function<void()> done) override
    {
        log.push_back("start");
        if (afterStart)
            currentPhase = *afterStart;
        if (loaded)
            clock.schedule(loaded->first, [this] { currentPhase = loaded->second; });
        if (bookAnswers)
            clock.schedule(*bookAnswers, [this] { bookAsked.reset(); });
        done();
    }
    std::optional<Scheduler::TimePoint> firstAddressBookAsk() const override { return bookAsked; }
    const std::vector<Conversation>& conversations() const override { return conversationList; }
    bool onboardingComplete() const override { return onboarded; }
    void openMainWindow() override { log.push_back("openMainWindow"); }
    std::optional<std::string> selectedID() const override { return selected; }
    void select(const std::string& id) override
    {
        log.push_back("select " + id);
        selected = id;
    }
    DatePreset preset() const override { return currentPreset; }
    void applyPreset(DatePreset preset) override
    {
        log.push_back("applyPreset");
        currentPreset = preset;
    }
    bool pageFailed() const override { return failedPage; }
    ContextTarget target() const override { return current; }
    PlanTier plan() const override { return currentPlan; }
    const std::vector<ContextTarget>& targets() const override { return catalog; }
    // Choosing the current target again keeps the plan; a different one resets it. Going from
    // chatgpt on Plus to claude and back therefore leaves chatgpt on its conservative tier until
    // setPlan is called, which is why a restore needs both calls in this order.
    void setTarget(const ContextTarget& target) override
    {
        log.push_back("setTarget " + target.id);
        if (!(target == current)) {
            current = target;
            currentPlan = target.conservativeTier();
        }
    }
    void setPlan(const PlanTier& plan) override
    {
        log.push_back("setPlan " + plan.plan);
        currentPlan = plan;
    }
    bool borrowed() const override { return borrowing; }
    void beginBorrow() override
    {
        log.push_back("beginBorrow");
        borrowing = true;
    }
    // Only the flag changes; the fake does not put the selection or preset back. Tests of the
    // restore look at the log instead.
    void endBorrow() override
    {
        log.push_back("endBorrow");
        borrowing = false;
    }
    // The requested duration is ignored; every settle takes settleTime. The hook runs before done,
    // so the runner finds any change the hook made.
    void settle(std::chrono::milliseconds, std::function<void()> done) override
    {
        log.push_back("settle");
        clock.schedule(settleTime, [this, done = std::move(done)] {
            if (duringSettle)
                duringSettle();
            done();
        });
    }
    // Although const, each call uses up an answer while more than one is left. With notReady and
    // proceed queued, the first call gives notReady and every later one proceed. The deque must
    // never be empty, as front() would then be undefined.
    OutputGate::Decision copyDecision() const override
    {
        const OutputGate::Decision decision = decisions.front();
        if (decisions.size() > 1)
            decisions.pop_front();
        return decision;
    }
    bool fillInReady() const override { return fillIn; }
    std::optional<TokenMeter> meter() const override { return currentMeter; }
    std::optional<Prompt> selectedPrompt() const override { return prompt; }
    // The entry is logged for a refused copy as well, so it shows that a copy was attempted, not
    // that it succeeded.
    std::optional<std::string> copyPayload() override
    {
        log.push_back("copyPayload");
        return clipboardNotice;
    }
};

}  // namespace ostrel::test
