// The row a user has reached but that has not opened yet, and the commands that wait for the
// page of the conversation they were given on: a command acts on the conversation the user
// last reached, once its own answer is on the page, never on the one it replaces, and each
// runs in the order the user gave them.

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
    givePageCommand({selectedID_, heldKeyboard_.value_or(isKeyPress_()), std::move(action), std::nullopt});
}

void AppModel::chooseTarget(const ContextTarget& target)
{
    choose([this, target] { setTarget(target); });
}

void AppModel::choosePlan(const PlanTier& tier)
{
    choose([this, tier] { setPlan(tier); });
}

void AppModel::choose(std::function<void()> apply)
{
    openHeldSelection();
    // Only what comes before it makes it wait: commands still waiting, a trim under way, or
    // the page of the row reached still on its way. A render of the open conversation's own
    // page for a change made before does not: the choice measures that page as it lands.
    const bool waits = (!pageCommands_.empty() && !pageCommands_.running()) || trimInFlight_ || pageOnItsWay();
    if (!waits) {
        apply();
        return;
    }
    PageCommands::Command command{selectedID_, heldKeyboard_.value_or(isKeyPress_()), apply, std::nullopt};
    command.dropped = std::move(apply);
    queuePageCommand(std::move(command));
}

bool AppModel::pageOnItsWay() const
{
    if (!selectedID_)
        return false;
    // Until the read ends the page tells of the previous selection; after it, until the first
    // payload is published, it shows the previous page or is still loading.
    return detailFor_ != selectedID_ || showsPreviousPage_ || (!meter_ && detail_.is(PageDetail::Kind::loading));
}

void AppModel::givePageCommand(PageCommands::Command command)
{
    // At once only when nothing given before it still waits: a command never overtakes
    // another. One given by a command as it runs is that command's own continuation.
    if (isSettled() && !trimInFlight_ && (pageCommands_.empty() || pageCommands_.running())) {
        const std::optional<bool> outer = std::exchange(heldKeyboard_, command.keyboard);
        command.action();
        heldKeyboard_ = outer;
        return;
    }
    queuePageCommand(std::move(command));
}

void AppModel::queuePageCommand(std::function<void()> action, bool keyboard)
{
    pageCommands_.add({selectedID_, keyboard, std::move(action), std::nullopt});
    noteSettleChange();
}

void AppModel::queuePageCommand(PageCommands::Command command)
{
    pageCommands_.add(std::move(command));
    noteSettleChange();
}

void AppModel::noteSettleChange()
{
    if (pageCommands_.empty() || settleCheckPosted_)
        return;
    settleCheckPosted_ = true;
    // Once the change under way is over: a publication writes several properties in a row.
    pools_.post(this, [this] {
        settleCheckPosted_ = false;
        runPageCommands();
    });
}

void AppModel::runPageCommands()
{
    // A command that runs a page command of its own does so through the queue's order.
    if (pageCommands_.running())
        return;
    while (const PageCommands::Command* next = pageCommands_.next()) {
        if (next->withdrawn && next->withdrawn()) {
            pageCommands_.take();
            pageCommands_.ran();
            continue;
        }
        // Given on another conversation than the one open now, or the user has reached
        // another row since: the user went on.
        const bool left = next->id != selectedID_ || (heldSelection_ && next->id != heldSelection_->id);
        if (!left) {
            // An output the gate held back waits only for the payload; any other command for
            // the page made for its conversation. Either waits for a trim under way.
            const bool ready = next->output ? !outputPending() : isSettled();
            if (!ready || (trimInFlight_ && next->waitsForTrim))
                return;
        }
        PageCommands::Command command = pageCommands_.take();
        if (left) {
            pageCommands_.ran();
            if (command.output)
                saySwitchedBefore(*command.output);
            if (command.dropped)
                command.dropped();
            continue;
        }
        // What it does is told as asked for by the key that asked for it, not by this moment's event.
        const std::optional<bool> outer = std::exchange(heldKeyboard_, command.keyboard);
        try {
            if (command.output)
                perform(*command.output, false);
            else
                command.action();
        } catch (...) {
            // A command that throws ends its turn all the same: its error goes on to whoever
            // ran the queue, and what waits behind it runs once this change is over.
            heldKeyboard_ = outer;
            pageCommands_.ran();
            noteSettleChange();
            throw;
        }
        heldKeyboard_ = outer;
        pageCommands_.ran();
    }
}

}  // namespace ostrel
