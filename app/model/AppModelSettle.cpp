// Waiting, by polling on the model's timers, until the open conversation's page has come to
// rest, so that a copy made right after a change of selection, range or AI copies the result
// of that change. A nested event loop is never run: the wait is a chain of timer callbacks.

#include "app/model/AppModel.h"

#include <QPointer>

namespace ostrel {
namespace {

struct SettleWait {
    QPointer<AppModel> model;
    Scheduler::TimePoint deadline;
    Scheduler::Handle handle;
    std::function<void()> done;
};

void settleStep(const std::shared_ptr<SettleWait>& wait)
{
    if (!wait->model || wait->handle.isCancelled())
        return;
    AppModel& model = *wait->model;
    // The deadline is tested before every look at the model, so a spent timeout never reads it.
    if (model.scheduler().now() >= wait->deadline || model.isSettled()) {
        wait->handle.cancel();  // ends the wait: a late cancel by the caller changes nothing
        const std::function<void()> done = std::move(wait->done);
        if (done)
            done();
        return;
    }
    model.scheduler().schedule(AppModel::settlePoll, [wait] { settleStep(wait); });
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
    wait->model = this;
    wait->deadline = scheduler_.now() + timeout;
    wait->handle = Scheduler::Handle(std::make_shared<std::atomic<bool>>(false));
    wait->done = std::move(done);
    const Scheduler::Handle handle = wait->handle;
    settleStep(wait);
    return handle;
}

}  // namespace ostrel
