/*
 * Compares plain snapshots of the page, so the answers depend on nothing but the values passed in.
 */
#include "app/tour/TipsRules.h"

#include "app/model/AppModel.h"

namespace ostrel::TipsRules {

bool paused(const PauseInputs& in)
{
    return in.tourStepShowing || !in.phaseReady || in.sheetUp || in.pendingOutput || in.whatsNewAboutToOpen;
}

bool RedactionCount::sameView(const RedactionCount& other) const
{
    // With no conversation open, two snapshots never match, not even two empty ones, so a lower
    // count between them is not taken for an undo.
    return conversation && conversation == other.conversation && preset == other.preset && range == other.range;
}

RedactionCount redactionCount(const AppModel& model)
{
    const auto& rendered = model.renderedResult();
    return {model.selectedID(), model.preset(), model.customRange(),
            rendered ? static_cast<int>(rendered->redactedMarks().size()) : 0};
}

bool undoneRedaction(const RedactionCount& before, const RedactionCount& after, bool tourStepShowing)
{
    return after.sameView(before) && !tourStepShowing && after.count < before.count;
}

}  // namespace ostrel::TipsRules
