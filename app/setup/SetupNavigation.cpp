/*
 * Works out the step on screen from the model, the access watcher and the flow's own step, and
 * passes on changes to any of them as signals. Each query rebuilds the route instead of keeping a
 * copy, so answers follow the model at once. Moves by hand write local_ in go(), while agreeing
 * writes to the model, whose signals come back through the constructor's follow handler. Both
 * paths compare step() with lastStep_, so stepChanged goes out only for a real change. A grant
 * seen on the access step schedules the model's start.
 */
#include "app/setup/SetupNavigation.h"

#include "app/model/AppModel.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/SetupTexts.h"

#include <QPointer>

#include <algorithm>

namespace ostrel {

SetupNavigation::SetupNavigation(SetupMode mode, AppModel& model, FullDiskAccess& access, Scheduler& scheduler,
                                 std::function<bool()> reduceMotion, QObject* parent)
    : QObject(parent), mode_(mode), model_(model), access_(access), scheduler_(scheduler),
      reduceMotion_(std::move(reduceMotion)), lastStep_(SetupStep::welcome)
{
    // The mode may begin on another step than welcome: in access mode step() is access from the
    // outset, and a lastStep_ left at welcome would make the first model signal report a move that
    // never happened.
    lastStep_ = step();
    const auto follow = [this] {
        const SetupStep now = step();
        if (now != lastStep_) {
            // Stored before the signal, so a slot that sets off another change finds the new step
            // recorded and no second stepChanged goes out for it.
            lastStep_ = now;
            emit stepChanged();
        }
        emit changed();
    };
    // The braced list deduces a single type for `signal`, so a signal added here must have the
    // same signature as the others.
    for (auto signal : {&AppModel::welcomeCompletedChanged, &AppModel::legalAcceptedVersionChanged,
                        &AppModel::replayWelcomeChanged, &AppModel::phaseChanged})
        connect(&model_, signal, this, follow);
    connect(&access_, &FullDiskAccess::neededChanged, this, follow);
    connect(&access_, &FullDiskAccess::notYetChanged, this, follow);
    // The flow catches up with the grant first, and only then does grantedChanged() look at the
    // step and schedule the start.
    connect(&access_, &FullDiskAccess::grantedChanged, this, [this, follow] {
        follow();
        grantedChanged();
    });
}

void SetupNavigation::setAgreedToDocs(bool on)
{
    // Setting the same value again emits nothing; a real change does, because canAgree() and with
    // it the terms button depend on both boxes.
    if (agreedToDocs_ == on)
        return;
    agreedToDocs_ = on;
    emit changed();
}

void SetupNavigation::setAcknowledgedPlatform(bool on)
{
    if (acknowledgedPlatform_ == on)
        return;
    acknowledgedPlatform_ = on;
    emit changed();
}

SetupRoute SetupNavigation::route() const
{
    // The false stands for setupThisLaunch, which only SetupRoute::mode() reads. The mode here is
    // fixed at construction, so steps() and step() come out the same either way.
    return SetupRoute::of(model_, false, access_);
}

std::vector<SetupStep> SetupNavigation::steps() const
{
    return route().steps(mode_);
}

SetupStep SetupNavigation::step() const
{
    return route().step(mode_, local_);
}

int SetupNavigation::current() const
{
    const std::vector<SetupStep> all = steps();
    const auto found = std::find(all.begin(), all.end(), step());
    // In a replay the tip is at 1, though its page() is 4. In a first run step() can be access
    // while accessNeeded is false and the list ends at terms; that gives 0.
    return found == all.end() ? 0 : static_cast<int>(found - all.begin());
}

SetupNavigation::Page SetupNavigation::shown() const
{
    const std::vector<SetupStep> all = steps();
    const bool first = !all.empty() && all.front() == step();
    return pageOf(step(), mode_, first, access_.granted(), canAgree());
}

SetupNavigation::Page SetupNavigation::pageOf(SetupStep step, SetupMode mode, bool firstOfSteps, bool granted,
                                              bool canAgree)
{
    Page page;
    // No way back from access: by then the terms are accepted, and step() would keep answering
    // access whatever local_ says. In terms mode the only step is also the first, which hides the
    // button too.
    page.showsBack = !firstOfSteps && step != SetupStep::access;
    switch (step) {
    case SetupStep::welcome:
        page.title = "Give your AI the whole conversation";
        page.message = "Ostrel turns an iMessage thread into a clean transcript for your AI.";
        page.primary = mode == SetupMode::replay ? "Next" : "Get Started";
        break;
    case SetupStep::ask:
        page.title = "What do you want to ask first?";
        page.message = "Ostrel adds the matching prompt after the transcript.";
        page.primary = "Continue";
        break;
    case SetupStep::terms:
        page.title = "Before you start";
        page.message = "One tip, and two things to confirm.";
        page.primary = "Agree and Continue";
        page.primaryEnabled = canAgree;
        page.primaryTooltip = canAgree ? "" : "Select both boxes to continue.";
        break;
    case SetupStep::access:
        page.actionsWidth = 640;
        // Once granted, primary stays empty and the access actions stay hidden: the flow goes on
        // by itself through grantedChanged().
        if (granted) {
            page.title = "You\u2019re in";
            page.message = setupText("Ostrel can read your messages now. They stay on this Mac.");
        } else {
            page.title = setupText("Allow Full Disk Access");
            page.message = setupText("macOS keeps your messages behind Full Disk Access.");
            page.primary = setupText("Open System Settings");
            page.showsAccessActions = true;
        }
        break;
    case SetupStep::tip:
        page.title = "Bring your iPhone history";
        page.message = "If you text on your iPhone, turn on Messages in iCloud.";
        page.primary = "Continue";
        break;
    }
    return page;
}

void SetupNavigation::advance()
{
    const SetupStep now = step();
    if (now == SetupStep::access)
        return;
    if (now == SetupStep::terms) {
        // With a box still open the call does nothing, even if it did not come from the disabled
        // button.
        if (canAgree())
            agree();
        return;
    }
    const std::vector<SetupStep> all = steps();
    const auto found = std::find(all.begin(), all.end(), now);
    // Navigation never moves onto the access step: the route shows it once the terms are
    // accepted.
    if (found != all.end() && found + 1 != all.end() && *(found + 1) != SetupStep::access) {
        go(+1);
        return;
    }
    // Reached when there is no next step to walk to. In a replay that is the tip, the second of
    // two, and clearing the flag ends the replay.
    if (mode_ == SetupMode::replay)
        model_.setReplayWelcome(false);
}

void SetupNavigation::go(int count)
{
    const std::vector<SetupStep> all = steps();
    const auto found = std::find(all.begin(), all.end(), step());
    if (found == all.end())
        return;
    // From terms, index 2 in a first run, a count of -1 lands on 1, ask. From the tip in a replay,
    // +1 gives 2, which is past the end, so nothing changes.
    const auto target = (found - all.begin()) + count;
    if (target < 0 || target >= static_cast<long>(all.size()))
        return;
    // Set ahead of the signals, since listeners to stepChanged read forward() for the direction.
    forward_ = count > 0;
    local_ = all[static_cast<size_t>(target)];
    // Compares step() and not the target, because the route may overrule local_, as it does in a
    // first run once the terms are accepted.
    if (step() != lastStep_) {
        lastStep_ = step();
        emit stepChanged();
    }
    emit changed();
}

void SetupNavigation::agree()
{
    // The step changes through the model's signals and not through go(), so the direction has to
    // be set before the model is touched. A first run moves to access only when both the welcome
    // and the current terms are recorded; local_ stays as it was.
    forward_ = true;
    if (!model_.welcomeCompleted())
        model_.completeWelcome();
    model_.acceptLegal();
}

void SetupNavigation::accessAppeared()
{
    // The reset has to come before pageAppeared(), so that it does not undo what the page's
    // arrival begins.
    if (model_.phase().is(ModelPhase::Kind::needsAccess))
        access_.reset();
    access_.pageAppeared(this);
}

void SetupNavigation::accessDisappeared()
{
    // The same pointer as in accessAppeared() names the page, so the two calls must come from the
    // same navigation object.
    access_.pageGone(this);
}

void SetupNavigation::grantedChanged()
{
    if (!access_.granted() || step() != SetupStep::access)
        return;
    // An empty function must not be called, as std::function would throw; without one the full 900
    // ms wait applies instead of 400. The task captures a QPointer to the model and not `this`, so
    // either object may be destroyed during the wait.
    const bool reduced = reduceMotion_ && reduceMotion_();
    // Not kept: the start runs even when the flow has gone, and a start already running
    // makes a second one return at once.
    scheduler_.schedule(reduced ? grantWaitReduced : grantWait, [model = QPointer<AppModel>(&model_)] {
        if (model)
            model->start();
    });
}

}  // namespace ostrel
