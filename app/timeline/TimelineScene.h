#pragma once

// What the relationship timeline reads of the application model, copied into one plain
// value so that every figure of the panel is a function of it and the panel's state.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/fit/ConversationTimeline.h"
#include "ostrelkit/fit/FitEstimate.h"
#include "ostrelkit/fit/FitInputs.h"

namespace ostrel {

class AppModel;

struct TimelineScene {
    ConversationTimeline timeline;  // the open conversation's bins
    // The scope, target, plan, meter and statistics; its own timeline is left empty.
    FitInputs inputs;
    double ratio = 1;             // the page's calibration of the byte estimate
    bool renderInFlight = false;  // a scope render has not landed yet
    Date now;                     // decides which years the dates name

    FitEstimate estimate() const { return FitEstimate{inputs, timeline, ratio}; }

    // The model as it is now. The payload's flagged items and the model's own copy of the
    // timeline are left out: the panel reads neither.
    static TimelineScene of(const AppModel& model, double ratio, Date now);
    // Only the model's part, for a scene whose timeline is already current.
    static FitInputs inputsOf(const AppModel& model);
};

}  // namespace ostrel
