#include "ostrelkit/base/ParallelTasks.h"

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

void runTasks(size_t count, unsigned threads, const std::function<void(size_t index)>& task)
{
    if (count == 0)
        return;
    const size_t workers = std::min<size_t>(count, threads == 0 ? defaultThreadCount() : threads);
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
    std::vector<std::jthread> pool;
    for (size_t t = 1; t < workers; ++t)
        pool.emplace_back(work);
    work();
    pool.clear();  // joins
    if (error)
        std::rethrow_exception(error);
}

}  // namespace ostrel
