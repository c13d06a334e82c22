// Waiting until the open conversation's page has come to rest, so that a copy made right after
// a change of selection, range or AI copies the result of that change. The wait is one of the
// page's commands: it ends as the change that settles the page is over, in its turn after the
// commands given before it, or at its deadline. No event loop is run inside it.

#include "app/model/AppModel.h"

#include <QPointer>

namespace ostrel {
namespace {

struct SettleWait {
    Scheduler::Handle handle;  // cancelled by the caller, or once the wait has ended
    Scheduler::Handle deadline;
    std::function<void()> done;
};

void endWait(const std::shared_ptr<SettleWait>& wait)
{
    if (wait->handle.isCancelled())
        return;
    wait->handle.cancel();  // ends the wait: a late cancel by the caller changes nothing
    wait->deadline.cancel();
    if (const std::function<void()> done = std::move(wait->done))
        done();
}

}  // namespace

bool AppModel::SettleFacts::settled() const
{
    if (detail == PageDetail::Kind::loading || rendering || fillInPending)
        return false;
    if (!hasSelection)
        return true;
    // Right after a new selection the page may still show the previous conversation's
    // answer; only one made for this selection counts.
    if (!madeForSelection)
        return false;
    return hasMeter || detail == PageDetail::Kind::empty || detail == PageDetail::Kind::failed;
}

AppModel::SettleFacts AppModel::settleFacts() const
{
    SettleFacts facts;
    facts.detail = detail_.kind;
    facts.rendering = isRenderingTranscript_;
    facts.fillInPending = fillInRefreshPending();
    facts.hasMeter = meter_.has_value();
    facts.hasSelection = selectedID_.has_value();
    facts.madeForSelection = selectedID_.has_value() && detailFor_ == selectedID_;
    return facts;
}

Scheduler::Handle AppModel::settle(Scheduler::Duration timeout, std::function<void()> done)
{
    auto wait = std::make_shared<SettleWait>();
    wait->handle = Scheduler::Handle(std::make_shared<std::atomic<bool>>(false));
    wait->done = std::move(done);
    const Scheduler::Handle handle = wait->handle;
    // A spent timeout reads nothing of the model.
    if (timeout <= Scheduler::Duration::zero()) {
        endWait(wait);
        return handle;
    }
    wait->deadline = scheduler_.schedule(timeout, [model = QPointer<AppModel>(this), wait] {
        if (!model)
            return;
        endWait(wait);
        // Taken back, it no longer holds back what was given after it.
        model->noteSettleChange();
    });
    PageCommands::Command command{selectedID_, heldKeyboard_.value_or(isKeyPress_()), [wait] { endWait(wait); },
                                  std::nullopt};
    // The caller sees for itself that the user went on: the wait has nothing more to wait for.
    command.dropped = command.action;
    command.withdrawn = [handle] { return handle.isCancelled(); };
    givePageCommand(std::move(command));
    return handle;
}

}  // namespace ostrel
