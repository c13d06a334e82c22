#pragma once

// Runs numbered tasks on a few threads, each thread taking the next task not yet taken, and
// keeps the process's working background threads within a shared budget.

#include <cstddef>
#include <functional>

namespace ostrel {

// Runs `task(0)` to `task(count - 1)` on up to `threads` threads (the calling thread is
// one of them; 0 means one per processor), each thread taking the next index not yet
// taken, so a long first task does not hold up the short ones behind it. The threads it
// starts besides the caller are helpers, and all callers' helpers together stay within the
// shared budget below: with none free the caller runs all tasks itself. Returns when all
// are done; the first exception a task throws is thrown here once all threads stopped.
void runTasks(size_t count, unsigned threads, const std::function<void(size_t index)>& task);

// The same for work that is cut to fit the threads it gets: the helpers are taken first,
// then `plan(threads)` runs on the calling thread with the threads there are (the caller
// and its helpers, at most `threads`; 0 means one per processor) and returns how many
// tasks to run, which then run as `runTasks` runs them. Helpers beyond the tasks are never
// started. An exception from `plan` is thrown here with no task run.
void runPlannedTasks(unsigned threads, const std::function<size_t(unsigned threads)>& plan,
                     const std::function<void(size_t index)>& task);

// The number of threads `runTasks` uses for 0: one per processor the process may run on,
// at least one.
unsigned defaultThreadCount();

// How many background threads may work at once: by default one fewer than
// `defaultThreadCount()`, so that one processor stays for the process's main thread (the
// window, or the command line's caller of `runTasks`). It bounds the helpers of `runTasks`
// all together; the threads counted with a `BudgetPlace` (a pool's jobs) are never held
// back, but work that gives way to them waits while they fill the budget. 0 sets the
// default again.
void setBackgroundBudget(unsigned places);
unsigned backgroundBudget();
// Helpers and threads holding a place, working now (may be above the budget).
unsigned backgroundThreadsWorking();

// Counts the calling thread as working for its lifetime, whether the budget has room or
// not: a job on a thread pool holds one. `pause()` gives the place up while the thread
// waits on something other than work, `resume()` takes it again. Work that can as well
// wait (measuring ahead of the reader) asks with `resumeIfFree()` instead, which takes the
// place only while fewer threads than the budget work.
class BudgetPlace {
public:
    BudgetPlace();
    ~BudgetPlace();
    BudgetPlace(const BudgetPlace&) = delete;
    BudgetPlace& operator=(const BudgetPlace&) = delete;

    void pause();
    void resume();
    // Takes the place again only if the budget has one free; returns whether it is held.
    bool resumeIfFree();

private:
    bool held_ = false;
};

}  // namespace ostrel
