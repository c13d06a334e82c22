#include "ostrelkit/base/ParallelTasks.h"

#include "ostrelkit/base/WorkStop.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace ostrel {

unsigned defaultThreadCount()
{
#ifdef __linux__
    // The processors this process may run on (a container's CPU set or `taskset` narrows
    // them), not all the machine has: more threads than that only take turns.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        if (const int count = CPU_COUNT(&allowed); count > 0)
            return static_cast<unsigned>(count);
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// 0 until set: then the default, one fewer than the processors, applies.
std::atomic<unsigned> budget{0};
std::atomic<unsigned> working{0};

// Helper threads working now, a part of `working`.
std::atomic<unsigned> helping{0};

// Adds up to `wanted` to `counter` while it stays within the budget, without waiting;
// returns how many it added.
unsigned takeFrom(std::atomic<unsigned>& counter, unsigned wanted)
{
    const unsigned limit = backgroundBudget();
    unsigned now = counter.load();
    for (;;) {
        const unsigned free = now < limit ? limit - now : 0;
        const unsigned taken = std::min(wanted, free);
        if (taken == 0)
            return 0;
        if (counter.compare_exchange_weak(now, now + taken))
            return taken;
    }
}

}  // namespace

void setBackgroundBudget(unsigned places)
{
    budget = places;
}

unsigned backgroundBudget()
{
    const unsigned set = budget.load();
    return set != 0 ? set : std::max(1u, defaultThreadCount() - 1);
}

unsigned backgroundThreadsWorking()
{
    return working.load();
}

BudgetPlace::BudgetPlace()
{
    resume();
}

BudgetPlace::~BudgetPlace()
{
    pause();
}

void BudgetPlace::pause()
{
    if (held_)
        --working;
    held_ = false;
}

void BudgetPlace::resume()
{
    if (!held_)
        ++working;
    held_ = true;
}

bool BudgetPlace::resumeIfFree()
{
    if (!held_)
        held_ = takeFrom(working, 1) == 1;
    return held_;
}

namespace {

// Runs the tasks on the caller and `helpers` threads of its own, whose places are already
// taken from `helping` and `working`; gives the places back once they are joined, so a
// finished helper does not let another `runTasks` start one while this one's still runs.
void runWithHelpers(size_t count, unsigned helpers, const std::function<void(size_t index)>& task)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    const auto work = [&] {
        for (size_t index; !failed && (index = next++) < count;) {
            try {
                task(index);
            } catch (...) {
                const std::lock_guard lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    };
    // The helpers are asked to stop whenever the caller's work is; the caller's scopes outlive
    // them, as it waits for them here.
    const WorkStop::Chain stops = WorkStop::chain();
    const auto help = [&] {
        const WorkStop::Adopt adopted(stops);
        work();
    };
    std::vector<std::jthread> pool;
    try {
        for (unsigned t = 0; t < helpers; ++t)
            pool.emplace_back(help);
    } catch (...) {
        pool.clear();
        working -= helpers;
        helping -= helpers;
        throw;
    }
    work();
    pool.clear();  // joins
    working -= helpers;
    helping -= helpers;
    if (error)
        std::rethrow_exception(error);
}

// Takes up to `wanted` helper places.
unsigned takeHelpers(unsigned wanted)
{
    const unsigned helpers = takeFrom(helping, wanted);
    working += helpers;
    return helpers;
}

void giveBackHelpers(unsigned helpers)
{
    working -= helpers;
    helping -= helpers;
}

}  // namespace

void runTasks(size_t count, unsigned threads, const std::function<void(size_t index)>& task)
{
    if (count == 0)
        return;
    const size_t workers = std::min<size_t>(count, threads == 0 ? defaultThreadCount() : threads);
    runWithHelpers(count, takeHelpers(static_cast<unsigned>(workers - 1)), task);
}

void runPlannedTasks(unsigned threads, const std::function<size_t(unsigned threads)>& plan,
                     const std::function<void(size_t index)>& task)
{
    const unsigned workers = std::max(1u, threads == 0 ? defaultThreadCount() : threads);
    unsigned helpers = takeHelpers(workers - 1);
    size_t count = 0;
    try {
        count = plan(1 + helpers);
    } catch (...) {
        giveBackHelpers(helpers);
        throw;
    }
    if (count == 0) {
        giveBackHelpers(helpers);
        return;
    }
    if (helpers > count - 1) {
        giveBackHelpers(helpers - static_cast<unsigned>(count - 1));
        helpers = static_cast<unsigned>(count - 1);
    }
    runWithHelpers(count, helpers, task);
}

}  // namespace ostrel
