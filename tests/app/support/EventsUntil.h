#pragma once

// Serves the event loop until a condition holds, for tests that wait on a timer, another
// thread or work cut into slices: however slow or busy the machine, the test looks only
// once the condition it checks holds.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace ostrel::test {

// Long enough that only a hang reaches it, on two busy cores under the sanitizers.
inline constexpr std::chrono::milliseconds hangBound{std::chrono::minutes(2)};

// Serves events until `done()` holds; false when it still did not after `bound`.
template <class Condition>
bool processEventsUntil(Condition done, std::chrono::milliseconds bound = hangBound)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > bound.count())
            return false;
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return true;
}

}  // namespace ostrel::test
