/*
 * Copies the parts of the model that the timeline reads into a plain value, so a scene stays as it
 * was taken when the model moves on. of fills its inputs through inputsOf, which also serves alone
 * to refresh them.
 */
#include "app/timeline/TimelineScene.h"

#include "app/model/AppModel.h"

namespace ostrel {

FitInputs TimelineScene::inputsOf(const AppModel& model)
{
    FitInputs inputs;
    inputs.target = model.target();
    inputs.plan = model.plan();
    inputs.preset = model.preset();
    inputs.customRange = model.customRange();
    inputs.meter = model.meter();
    inputs.activeBounds = model.activeBounds();
    inputs.conversationSpan = model.conversationSpan();
    // Without statistics the field keeps its default.
    if (const auto& stats = model.stats())
        inputs.stats = FitInputs::ScopeStats{stats->messages, stats->rangeStart, stats->rangeEnd};
    return inputs;
}

TimelineScene TimelineScene::of(const AppModel& model, double ratio, Date now)
{
    TimelineScene scene;
    scene.timeline = model.timeline().value_or(ConversationTimeline{});
    scene.inputs = inputsOf(model);
    scene.ratio = ratio;
    scene.renderInFlight = model.scopeRenderInFlight();
    scene.now = now;
    return scene;
}

}  // namespace ostrel
