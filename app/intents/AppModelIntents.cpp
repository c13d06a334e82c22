/*
 * Carries out the actions' calls on the application's one AppModel. Most calls go straight
 * through; a few join several model calls in a fixed order or turn the model's answer into the
 * form the interface wants. No state is kept here, so whatever an action changes is seen at once
 * by the rest of the application.
 */
#include "app/intents/AppModelIntents.h"

#include "app/intents/IntentHost.h"
#include "app/model/AppModel.h"

namespace ostrel {

AppModelIntents::AppModelIntents(AppModel& model) : model_(model) {}

Scheduler& AppModelIntents::scheduler() { return model_.scheduler(); }
ModelPhase AppModelIntents::phase() const { return model_.phase(); }
void AppModelIntents::start(std::function<void()> done) { model_.start(std::move(done)); }
const std::vector<Conversation>& AppModelIntents::conversations() const { return model_.conversations(); }
std::optional<Scheduler::TimePoint> AppModelIntents::firstAddressBookAsk() const
{
    // The time counts only while the model is asking; otherwise the caller gets nothing, whatever
    // time the model may hold.
    if (!model_.askingAddressBook())
        return std::nullopt;
    return model_.firstAddressBookAsk();
}
bool AppModelIntents::onboardingComplete() const { return model_.onboardingComplete(); }
void AppModelIntents::openMainWindow() { IntentHost::openOstrel(); }
std::optional<std::string> AppModelIntents::selectedID() const { return model_.selectedID(); }
void AppModelIntents::select(const std::string& id) { model_.select(id); }
DatePreset AppModelIntents::preset() const { return model_.preset(); }

void AppModelIntents::applyPreset(DatePreset preset)
{
    // recompute() comes after the new preset is set, so that it works from that one.
    model_.setPreset(preset);
    model_.rememberPlace();
    model_.recompute();
}

bool AppModelIntents::pageFailed() const { return model_.detail().is(PageDetail::Kind::failed); }
ContextTarget AppModelIntents::target() const { return model_.target(); }
PlanTier AppModelIntents::plan() const { return model_.plan(); }
const std::vector<ContextTarget>& AppModelIntents::targets() const { return model_.catalog().targets; }
// The action's AI and plan are the model's for the span of the action only: the model's own
// setters would store them as the user's choice.
void AppModelIntents::setTarget(const ContextTarget& target)
{
    // Choosing the current AI again must change nothing: going on would replace the plan with the
    // target's conservative tier. For the same reason a caller that wants both a new AI and a
    // certain plan calls setTarget() before setPlan().
    if (target.id == model_.target().id)
        return;
    model_.assignTarget(target);
    model_.assignPlan(target.conservativeTier());
    model_.remeter();
}

void AppModelIntents::setPlan(const PlanTier& plan)
{
    // Plans count as the same when name and window agree, which saves a needless remeter().
    if (plan.plan == model_.plan().plan && plan.window == model_.plan().window)
        return;
    model_.assignPlan(plan);
    model_.remeter();
}
// Read from the model on each call, so there is no second flag that could disagree with it.
bool AppModelIntents::borrowed() const { return model_.quickCopyReturn().has_value(); }
void AppModelIntents::beginBorrow() { model_.beginQuickCopy(); }
void AppModelIntents::endBorrow() { model_.endQuickCopy(true); }

void AppModelIntents::settle(std::chrono::milliseconds timeout, std::function<void()> done)
{
    model_.settle(timeout, std::move(done));
}

OutputGate::Decision AppModelIntents::copyDecision() const
{
    return model_.outputGate(OutputGate::Verb::quickCopy()).decide(OutputGate::Verb::quickCopy(), false);
}

bool AppModelIntents::fillInReady() const { return model_.fillInReady(); }
std::optional<TokenMeter> AppModelIntents::meter() const { return model_.meter(); }
std::optional<Prompt> AppModelIntents::selectedPrompt() const { return model_.selectedPrompt(); }

// The result is the reason for a failure: nothing means the copy succeeded. A failure without a
// notice gives an empty string, so callers must test whether there is a value, not whether it is
// empty.
std::optional<std::string> AppModelIntents::copyPayload()
{
    if (model_.copyPayload())
        return std::nullopt;
    // The model says why in its notice.
    return model_.exportNotice().value_or(std::string());
}

}  // namespace ostrel
