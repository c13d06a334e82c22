#include "app/intents/IntentRunner.h"

#include "app/intents/ConversationQuery.h"

#include <algorithm>

namespace ostrel {
namespace {

const Conversation* findConversation(const IntentModel& model, const std::string& id)
{
    const std::vector<Conversation>& list = model.conversations();
    const auto found = std::find_if(list.begin(), list.end(), [&id](const Conversation& c) { return c.id == id; });
    return found == list.end() ? nullptr : &*found;
}

bool stillLoading(const ModelPhase& phase)
{
    return phase.is(ModelPhase::Kind::checking) || phase.is(ModelPhase::Kind::loadingConversations);
}

// The list is shown with the names at hand at once; only the address book's first answer
// is waited for, until a little after it was asked for, so that a list asked for at launch
// has the names the window gets a moment later.
void awaitNames(IntentModel& model, IntentRunner::Done done)
{
    const std::optional<Scheduler::TimePoint> asked = model.firstAddressBookAsk();
    if (asked && model.scheduler().now() < *asked + IntentRunner::addressBookWait) {
        model.scheduler().schedule(IntentRunner::listPoll, [&model, done = std::move(done)]() mutable {
            awaitNames(model, std::move(done));
        });
        return;
    }
    done(std::nullopt);
}

void pollList(IntentModel& model, Scheduler::TimePoint deadline, IntentRunner::Done done)
{
    if (stillLoading(model.phase()) && model.scheduler().now() < deadline) {
        model.scheduler().schedule(IntentRunner::listPoll, [&model, deadline, done = std::move(done)]() mutable {
            pollList(model, deadline, std::move(done));
        });
        return;
    }
    if (std::optional<OstrelIntentError> error = OstrelIntentError::forPhase(model.phase())) {
        done(std::move(error));
        return;
    }
    awaitNames(model, std::move(done));
}

}  // namespace

IntentRunner::IntentRunner(std::shared_ptr<IntentModel> model, Prepare prepare, bool requiresSetup)
    : model_(std::move(model)), prepare_(std::move(prepare)), requiresSetup_(requiresSetup)
{
    if (!prepare_)
        prepare_ = &IntentRunner::loadList;
}

void IntentRunner::loadList(IntentModel& model, Done done)
{
    auto wait = [&model, done = std::move(done)]() mutable {
        // The 30 seconds count from the end of the start, not from the call.
        pollList(model, model.scheduler().now() + listWait, std::move(done));
    };
    if (model.phase().is(ModelPhase::Kind::checking))
        model.start(std::move(wait));
    else
        wait();
}

void IntentRunner::open(const std::string& id, std::function<void()> done) const
{
    model_->openMainWindow();
    prepare_(*model_, [model = model_, id, done = std::move(done)](std::optional<OstrelIntentError> error) {
        // A list that cannot be used leaves the window on whatever screen the model shows.
        if (!error && findConversation(*model, id) != nullptr && model->selectedID() != id)
            model->select(id);
        if (done)
            done();
    });
}

// One copy from the first wait to the restore. Kept alive by the callbacks it is waiting on.
struct IntentRunner::CopyRun : std::enable_shared_from_this<CopyRun> {
    std::shared_ptr<IntentModel> model;
    std::string id;
    DatePreset preset = DatePreset::all;
    std::optional<std::string> targetID;
    std::function<void(CopyOutcome)> done;

    std::string name;
    bool began = false;
    ContextTarget savedTarget;
    PlanTier savedPlan;

    void start(bool requiresSetup)
    {
        IntentModel& m = *model;
        if (requiresSetup && !m.onboardingComplete()) {
            done(OstrelIntentError::of(OstrelIntentError::Kind::needsSetup));
            return;
        }
        const Conversation* conversation = findConversation(m, id);
        if (conversation == nullptr) {
            done(OstrelIntentError::of(OstrelIntentError::Kind::notFound));
            return;
        }
        name = ConversationQuery::shownName(*conversation);
        savedTarget = m.target();
        savedPlan = m.plan();
        // The borrow begins before the selection changes, so that the preset set below
        // survives the new conversation's load. When Quick Copy already borrows the model,
        // its borrow holds and it puts the main window back itself.
        if (!m.borrowed()) {
            m.beginBorrow();
            began = true;
        }
        if (m.selectedID() != id)
            m.select(id);
        if (m.preset() != preset)
            m.applyPreset(preset);
        if (targetID) {
            const std::vector<ContextTarget>& targets = m.targets();
            const auto found = std::find_if(targets.begin(), targets.end(),
                                            [this](const ContextTarget& t) { return t.id == *targetID; });
            if (found != targets.end())
                m.setTarget(*found);
        }
        settleThenJudge(false);
    }

    void settleThenJudge(bool second)
    {
        model->settle(settleWait, [self = shared_from_this(), second] { self->judge(second); });
    }

    void judge(bool second)
    {
        IntentModel& m = *model;
        // Something else moved the model during the wait (the user opened another
        // conversation or range): what the gate sees is no longer what was asked for.
        if (m.selectedID() != id || m.preset() != preset)
            return finish(OstrelIntentError::of(OstrelIntentError::Kind::stillPreparing));
        if (m.pageFailed())
            return finish(OstrelIntentError::of(OstrelIntentError::Kind::cannotRead));
        const OutputGate::Decision decision = m.copyDecision();
        switch (decision.kind) {
        case OutputGate::Decision::Kind::warn: return finish(OstrelIntentError::sensitive(decision.warnCount));
        case OutputGate::Decision::Kind::blocked:
            if (decision.block.kind == OutputGate::Block::Kind::preparingFile)
                return finish(OstrelIntentError::of(OstrelIntentError::Kind::stillPreparing));
            return finish(OstrelIntentError::forBlockedCopy(m.fillInReady(), m.meter(), m.selectedPrompt(), m.target().name));
        case OutputGate::Decision::Kind::notReady:
            if (second)
                return finish(OstrelIntentError::of(OstrelIntentError::Kind::stillPreparing));
            return settleThenJudge(true);
        case OutputGate::Decision::Kind::proceed: break;
        }
        if (std::optional<std::string> notice = m.copyPayload())
            return finish(OstrelIntentError::clipboardMissed(std::move(*notice)));
        // The AI actually used, read before the restore puts the user's back.
        finish(Copied{name, m.target().name});
    }

    void finish(CopyOutcome outcome)
    {
        IntentModel& m = *model;
        if (began)
            m.endBorrow();
        if (!(m.target() == savedTarget))
            m.setTarget(savedTarget);
        m.setPlan(savedPlan);
        done(std::move(outcome));
    }
};

void IntentRunner::copy(const std::string& id, DatePreset preset, const std::optional<std::string>& targetID,
                        std::function<void(CopyOutcome)> done) const
{
    auto run = std::make_shared<CopyRun>();
    run->model = model_;
    run->id = id;
    run->preset = preset;
    run->targetID = targetID;
    run->done = std::move(done);
    prepare_(*model_, [run, requiresSetup = requiresSetup_](std::optional<OstrelIntentError> error) {
        if (error)
            run->done(std::move(*error));
        else
            run->start(requiresSetup);
    });
}

}  // namespace ostrel
