#pragma once

// Lets long work on a background thread end early when it is no longer wanted: the code that
// starts the work names the flags that ask it to stop (the application quitting, the user's
// Cancel) for as long as a Scope lives on that thread, and the long loops of the work (the
// document writers) check them as they go.

#include <atomic>
#include <stdexcept>

namespace ostrel {

// Thrown by WorkStop::check(): the work was stopped, and nothing it made is to be kept.
class WorkStopped : public std::runtime_error {
public:
    WorkStopped() : std::runtime_error("The work was stopped before it ended.") {}
};

namespace WorkStop {

// While it lives, `flag` set to true asks this thread's work to stop. Scopes nest: any of
// the thread's flags asks. Made and ended on the same thread, innermost first.
class Scope {
public:
    explicit Scope(const std::atomic<bool>& flag);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const std::atomic<bool>* flag_;
    const Scope* outer_;

    friend bool requested();
};

// This thread's scopes, for work it hands to threads it waits for.
using Chain = const Scope*;
Chain chain();

// While it lives, the thread it is made on is asked to stop by the flags of another thread's
// `chain`, as well as by its own later scopes. The other thread's scopes must outlive it.
class Adopt {
public:
    explicit Adopt(Chain chain);
    ~Adopt();
    Adopt(const Adopt&) = delete;
    Adopt& operator=(const Adopt&) = delete;

private:
    Chain previous_;
};

// Whether any flag of this thread's scopes is set; false on a thread without a scope.
bool requested();
// Throws WorkStopped when requested().
void check();

}  // namespace WorkStop
}  // namespace ostrel
