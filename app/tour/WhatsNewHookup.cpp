/*
 * Gathers the model's state and two optional callbacks into one readiness value and runs a single
 * delayed opening from it. Model signals and outside callers all arrive at readinessChanged(),
 * which hands over to run() unless the same wait is already under way.
 */
#include "app/tour/WhatsNewHookup.h"

#include "app/model/AppModel.h"
#include "app/model/WhatsNewStore.h"

namespace ostrel {

WhatsNewHookup::WhatsNewHookup(Inputs inputs, QObject* parent) : QObject(parent), in_(std::move(inputs))
{
    AppModel& model = in_.model;
    for (auto signal : {&AppModel::phaseChanged, &AppModel::welcomeCompletedChanged, &AppModel::legalAcceptedVersionChanged,
                        &AppModel::replayWelcomeChanged, &AppModel::showingWhatsNewChanged, &AppModel::pendingExportChanged,
                        &AppModel::whatsNewPendingChanged, &AppModel::whatsNewAutoAllowedChanged})
        connect(&model, signal, this, &WhatsNewHookup::readinessChanged);
    connect(&model.bulk(), &BulkExportDriver::phaseChanged, this, &WhatsNewHookup::readinessChanged);
}

WhatsNewHookup::~WhatsNewHookup()
{
    // The scheduled callback holds this, so it must not outlive the object.
    pending_.cancel();
}

WhatsNewReadiness WhatsNewHookup::readiness() const
{
    const AppModel& model = in_.model;
    return {
        .phaseReady = model.phase().kind == ModelPhase::Kind::ready,
        .onboardingComplete = model.onboardingComplete(),
        .setupShowing = in_.setupShowing && in_.setupShowing(),
        .sheetUp = model.activeSheet().has_value() || model.pendingExport().has_value(),
        .tourActive = in_.tourActive && in_.tourActive(),
    };
}

bool WhatsNewHookup::allowed() const
{
    return in_.model.whatsNewAutoAllowed() && in_.model.whatsNewPending();
}

void WhatsNewHookup::appeared()
{
    if (!in_.model.welcomeCompleted())
        in_.model.defaults().setString(WhatsNewStore::seenVersionKey, AppModel::whatsNewVersion);
    // Forgetting the last readiness gets past the early return, so appearing starts a new wait.
    last_.reset();
    readinessChanged();
}

void WhatsNewHookup::readinessChanged()
{
    // allowed() is not part of this value. When nothing waits, an unchanged readiness still
    // reaches run(), so a permission that arrives late can start the wait.
    const WhatsNewReadiness now = readiness();
    // The wait is keyed to the readiness: only a change of it starts again.
    if (last_ == now && waiting_)
        return;
    last_ = now;
    run();
}

void WhatsNewHookup::run()
{
    pending_.cancel();
    waiting_ = false;
    if (!allowed() || !readiness().calm())
        return;
    waiting_ = true;
    pending_ = in_.scheduler.schedule(wait, [this] {
        waiting_ = false;
        // Asked again after the delay, since a permission withdrawn during the wait does not
        // cancel it.
        if (!allowed() || !readiness().calm())
            return;
        in_.model.setShowingWhatsNew(true);
    });
}

}  // namespace ostrel
