#include "ostrelkit/base/FreshMemory.h"

#include "ostrelkit/base/ParallelTasks.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ostrel {

void faultIn(void* begin, size_t bytes, unsigned threads)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Below a megabyte per thread the threads cost more than the faults.
    constexpr size_t bytesPerThread = size_t{1} << 20;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (begin == nullptr || pageSize <= 0)
        return;
    const auto page = static_cast<uintptr_t>(pageSize);
    const auto start = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t first = (start + page - 1) / page * page;
    const uintptr_t end = (start + bytes) / page * page;
    if (end <= first)
        return;
    const size_t pages = (end - first) / page;
    const size_t available = threads == 0 ? defaultThreadCount() : threads;
    const size_t parts = std::min(available, (end - first) / bytesPerThread);
    if (parts < 2)
        return;
    runTasks(parts, static_cast<unsigned>(parts), [&](size_t i) {
        const uintptr_t from = first + pages * i / parts * page;
        const uintptr_t to = first + pages * (i + 1) / parts * page;
        // A kernel without it answers EINVAL; the copy then faults the pages in itself.
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)begin;
    (void)bytes;
    (void)threads;
#endif
}

}  // namespace ostrel
