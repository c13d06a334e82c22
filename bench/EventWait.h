#pragma once

// Waiting in a benchmark for the result a step names, with the application's own event loop
// running: the program fails, saying so, when the result does not come, rather than timing
// an answer that never arrived or hanging for ever.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace ostrel::bench {

// Far beyond any step's target: reaching it means the step's result never came.
inline constexpr std::chrono::seconds resultDeadline{600};

// Runs the event loop until `done` holds, sleeping between events. (The overload of
// processEvents with a time limit drops WaitForMoreEvents and spins, which takes a whole core
// from the threads being measured.) The guard timer wakes the wait every `guardMs` to look
// again. `what` names the result in the failure.
inline void runUntil(const std::function<bool()>& done, const char* what = "the step's result", int guardMs = 20)
{
    QEventLoop loop;
    QTimer guard;
    guard.start(guardMs);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > std::chrono::milliseconds(resultDeadline).count()) {
            std::fprintf(stderr, "bench: %s did not come within %lld s\n", what,
                         static_cast<long long>(resultDeadline.count()));
            std::exit(1);
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace ostrel::bench
