#pragma once

// A timed script of a paper picture: steps separated by waits on the injected scheduler,
// each step run only while its owner still exists. Ending the script early (its view left
// the screen) runs what is left at once, or the script's own ending when it has one.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace ostrel {

class Scheduler;

class PaperScript {
public:
    struct Step {
        double wait = 0;  // seconds before the step
        std::function<void()> run;
    };

    PaperScript(Scheduler& scheduler, QObject* owner, std::vector<Step> steps,
                std::function<void()> interrupted = {});
    ~PaperScript();
    PaperScript(const PaperScript&) = delete;
    PaperScript& operator=(const PaperScript&) = delete;

    void start();
    // The wait in progress ends early: the remaining steps (or the ending) run now.
    void finishNow();
    // Nothing more runs.
    void cancel();
    bool running() const;

private:
    struct State;
    static void next(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace ostrel
