#pragma once

// Runs numbered tasks on a few threads, each thread taking the next task not yet taken.

#include <cstddef>
#include <functional>

namespace ostrel {

// Runs `task(0)` to `task(count - 1)` on up to `threads` threads (the calling thread is
// one of them; 0 means one per processor), each thread taking the next index not yet
// taken, so a long first task does not hold up the short ones behind it. Returns when all
// are done; the first exception a task throws is thrown here once all threads stopped.
void runTasks(size_t count, unsigned threads, const std::function<void(size_t index)>& task);

// The number of threads `runTasks` uses for 0: one per processor the process may run on,
// at least one.
unsigned defaultThreadCount();

}  // namespace ostrel
