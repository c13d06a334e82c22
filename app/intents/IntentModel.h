#pragma once

// What the command-line actions read and do of the application model: the one surface the
// runner drives, so that its waits and restores can be followed step by step.

#include "app/model/ModelPhase.h"
#include "app/model/OutputGate.h"
#include "app/platform/Scheduler.h"

#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/fit/ContextTarget.h"
#include "ostrelkit/fit/DatePreset.h"
#include "ostrelkit/fit/TokenMeter.h"
#include "ostrelkit/prompts/Prompt.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class IntentModel {
public:
    virtual ~IntentModel() = default;

    // The timers the waits run on.
    virtual Scheduler& scheduler() = 0;

    // ---- Start-up and the list
    virtual ModelPhase phase() const = 0;
    // Starts the model; `done` runs once the start has settled.
    virtual void start(std::function<void()> done) = 0;
    virtual const std::vector<Conversation>& conversations() const = 0;
    // While the desktop's address book is being asked for the first time (the names of the
    // list may still change), when that ask began; none otherwise.
    virtual std::optional<Scheduler::TimePoint> firstAddressBookAsk() const = 0;
    virtual bool onboardingComplete() const = 0;
    // Brings the main window forward (handing off from Quick Copy when it shows).
    virtual void openMainWindow() = 0;

    // ---- The open conversation and its scope
    virtual std::optional<std::string> selectedID() const = 0;
    virtual void select(const std::string& id) = 0;
    virtual DatePreset preset() const = 0;
    // Sets the preset, remembers the place and computes the page again.
    virtual void applyPreset(DatePreset preset) = 0;
    // Whether the open conversation's page could not be read.
    virtual bool pageFailed() const = 0;

    // ---- Target and plan
    // An action sets them for its own span and puts the user's back: they are never stored
    // as the user's choice.
    virtual ContextTarget target() const = 0;
    virtual PlanTier plan() const = 0;
    virtual const std::vector<ContextTarget>& targets() const = 0;
    virtual void setTarget(const ContextTarget& target) = 0;
    virtual void setPlan(const PlanTier& plan) = 0;

    // ---- Borrowing the main window's place
    virtual bool borrowed() const = 0;
    virtual void beginBorrow() = 0;
    virtual void endBorrow() = 0;  // puts the main window's place back

    // ---- Copying
    // Runs `done` once the model's work for the current choice has come to rest, or the
    // timeout has passed.
    virtual void settle(std::chrono::milliseconds timeout, std::function<void()> done) = 0;
    // The output gate's decision for a Quick Copy not acknowledged.
    virtual OutputGate::Decision copyDecision() const = 0;
    virtual bool fillInReady() const = 0;
    virtual std::optional<TokenMeter> meter() const = 0;
    virtual std::optional<Prompt> selectedPrompt() const = 0;
    // Writes the payload to the clipboard; the model's notice when the clipboard did not
    // take it.
    virtual std::optional<std::string> copyPayload() = 0;
};

}  // namespace ostrel
