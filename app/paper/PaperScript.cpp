/*
 * Runs steps in order, using the scheduler only for waits above zero. The script and its pending
 * callback share one state: next() walks the index, looping through steps without a wait and
 * leaving the rest to a callback that calls next() again. start() works once; finishNow() and
 * cancel() end the script through the same done flag.
 */
#include "app/paper/PaperScript.h"

#include "app/platform/Scheduler.h"

#include <QPointer>

#include <chrono>
#include <cmath>

namespace ostrel {

struct PaperScript::State {
    Scheduler& scheduler;
    QPointer<QObject> owner;
    std::vector<Step> steps;
    std::function<void()> interrupted;
    size_t index = 0;
    bool started = false;
    bool done = false;
    Scheduler::Handle pending;
};

PaperScript::PaperScript(Scheduler& scheduler, QObject* owner, std::vector<Step> steps,
                         std::function<void()> interrupted)
    : state_(std::make_shared<State>(State{scheduler, owner, std::move(steps), std::move(interrupted)}))
{
}

PaperScript::~PaperScript()
{
    cancel();
}

void PaperScript::next(const std::shared_ptr<State>& state)
{
    while (!state->done && state->index < state->steps.size()) {
        const Step& step = state->steps[state->index];
        const double wait = std::isfinite(step.wait) && step.wait > 0 ? step.wait : 0;
        if (wait > 0) {
            // Held weakly, so a callback that outlives the script finds no state and runs nothing.
            const std::weak_ptr<State> weak = state;
            const auto delay = std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(wait));
            state->pending = state->scheduler.schedule(delay, [weak] {
                const std::shared_ptr<State> alive = weak.lock();
                if (!alive || alive->done)
                    return;
                const std::function<void()> run = alive->steps[alive->index].run;
                // Advanced before the step runs, so a step that calls finishNow() goes on with the
                // one after it instead of repeating itself.
                ++alive->index;
                if (!alive->owner)
                    return void(alive->done = true);
                if (run)
                    run();
                next(alive);
            });
            return;
        }
        const std::function<void()> run = step.run;
        ++state->index;
        if (!state->owner)
            return void(state->done = true);
        if (run)
            run();
    }
    state->done = true;
}

void PaperScript::start()
{
    if (state_->started)
        return;
    state_->started = true;
    next(state_);
}

void PaperScript::finishNow()
{
    // Its own reference: a step or ending that destroys the script must not take the state away
    // midway.
    const std::shared_ptr<State> state = state_;
    if (!state->started || state->done)
        return;
    state->pending.cancel();
    if (state->interrupted) {
        state->done = true;
        if (state->owner)
            state->interrupted();
        return;
    }
    // With no waits left, next() runs the rest within this call, starting with the step whose wait
    // was cut short.
    for (Step& step : state->steps)
        step.wait = 0;
    next(state);
}

void PaperScript::cancel()
{
    state_->pending.cancel();
    state_->done = true;
}

bool PaperScript::running() const
{
    return state_->started && !state_->done;
}

}  // namespace ostrel
