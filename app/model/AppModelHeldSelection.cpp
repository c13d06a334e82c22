// The row a user has reached but that has not opened yet, and the commands that wait for the
// page of the conversation they were given on: a command acts on the conversation the user
// last reached, once its own answer is on the page, never on the one it replaces.

#include "app/model/AppModel.h"

#include <utility>

namespace ostrel {

bool AppModel::openHeldSelection()
{
    if (!heldSelection_)
        return false;
    const HeldSelection held = *heldSelection_;
    setHeldSelection(std::nullopt);
    if (held.id != selectedID_)
        select(held.id, held.seedFind, held.byKeys);
    return true;
}

void AppModel::whenSelectionCurrent(std::function<void()> action)
{
    openHeldSelection();
    afterSettle_.reset();
    if (isSettled()) {
        action();
        return;
    }
    afterSettle_ = AfterSettle{selectedID_, std::move(action), heldKeyboard_.value_or(isKeyPress_())};
}

void AppModel::noteSettleChange()
{
    if ((!afterSettle_ && !queuedExport_) || settleCheckPosted_)
        return;
    settleCheckPosted_ = true;
    // Once the change under way is over: a publication writes several properties in a row.
    pools_.post(this, [this] { runAfterSettle(); });
}

void AppModel::runAfterSettle()
{
    settleCheckPosted_ = false;
    if (!isSettled())
        return;
    // An output that waited for this page runs here too when no payload is published for it
    // (the conversation has nothing in it, or its read failed).
    if (queuedExport_)
        runQueuedExport();
    if (!afterSettle_)
        return;
    const AfterSettle waiting = *std::exchange(afterSettle_, std::nullopt);
    // Given on another conversation than the one open now: the user went on; it is not done.
    if (waiting.id != selectedID_)
        return;
    // What it does is told as asked for by the key that asked for it, not by this moment's event.
    heldKeyboard_ = waiting.keyboard;
    waiting.action();
    heldKeyboard_.reset();
}

}  // namespace ostrel
