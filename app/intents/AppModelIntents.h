/*
 * Declares an adapter that lets code written against IntentModel work on the real AppModel. It
 * holds just a reference, and each override is answered from the model at the time of the call.
 */
#pragma once

// The command-line actions' view of the application model: the runner's surface over the
// one AppModel of the process.

#include "app/intents/IntentModel.h"

#include <QPointer>

namespace ostrel {

// Declared only, since the header needs no more than a reference; the source file includes the
// full type.
class AppModel;

class AppModelIntents final : public IntentModel {
public:
    explicit AppModelIntents(AppModel& model);

    Scheduler& scheduler() override;
    ModelPhase phase() const override;
    void start(std::function<void()> done) override;
    const std::vector<Conversation>& conversations() const override;
    std::optional<Scheduler::TimePoint> firstAddressBookAsk() const override;
    bool onboardingComplete() const override;
    void openMainWindow() override;
    std::optional<std::string> selectedID() const override;
    void select(const std::string& id) override;
    DatePreset preset() const override;
    void applyPreset(DatePreset preset) override;
    bool pageFailed() const override;
    ContextTarget target() const override;
    PlanTier plan() const override;
    const std::vector<ContextTarget>& targets() const override;
    void setTarget(const ContextTarget& target) override;
    void setPlan(const PlanTier& plan) override;
    bool borrowed() const override;
    void beginBorrow() override;
    void endBorrow() override;
    void settle(std::chrono::milliseconds timeout, std::function<void()> done) override;
    OutputGate::Decision copyDecision() const override;
    bool fillInReady() const override;
    std::optional<TokenMeter> meter() const override;
    std::optional<Prompt> selectedPrompt() const override;
    std::optional<std::string> copyPayload() override;

private:
    // Not owned: the model must outlive this object, and also the references that scheduler(),
    // conversations() and targets() pass on from it.
    AppModel& model_;
};

}  // namespace ostrel
