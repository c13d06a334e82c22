#pragma once

// The tips' rules over the page's state, as plain values: when the tips are paused, and
// when undoing a redaction puts the undo tip away.

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/DatePreset.h"

#include <optional>
#include <string>

namespace ostrel {

class AppModel;

namespace TipsRules {

struct PauseInputs {
    bool tourStepShowing = false;
    bool phaseReady = false;
    bool sheetUp = false;          // Export All or What's New over the window
    bool pendingOutput = false;    // an output waits on the sensitive-data warning
    bool whatsNewAboutToOpen = false;  // allowed to open by itself and pending
};
bool paused(const PauseInputs& inputs);

// What the page shows and how many redacted marks it holds.
struct RedactionCount {
    std::optional<std::string> conversation;
    DatePreset preset{};
    std::optional<DateRange> range;
    int count = 0;

    // The same conversation (one is open), preset and range.
    bool sameView(const RedactionCount& other) const;
    bool operator==(const RedactionCount&) const = default;
};
RedactionCount redactionCount(const AppModel& model);
// Whether going from `before` to `after` puts the undo tip away.
bool undoneRedaction(const RedactionCount& before, const RedactionCount& after, bool tourStepShowing);

}  // namespace TipsRules
}  // namespace ostrel
