#pragma once

// `transform(i)` for every index below `count`, in chunks of 256 indices on the shared
// thread pool; each chunk first checks the stop flag and does nothing when it is raised.
// When the flag is raised at the end, the partial results are dropped and RenderCancelled
// is thrown; otherwise the values come back in index order.

#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/transcript/RenderCancelled.h"
#include "ostrelkit/base/StopFlag.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ostrel {

inline constexpr size_t parallelMapChunk = 256;

template <class Value, class Transform>
std::vector<Value> parallelMap(size_t count, const StopFlag& stop, unsigned threads, const Transform& transform)
{
    std::vector<Value> values(count);
    const size_t chunks = (count + parallelMapChunk - 1) / parallelMapChunk;
    runTasks(chunks, threads, [&](size_t chunk) {
        if (stop.isSet())
            return;
        const size_t end = std::min(count, (chunk + 1) * parallelMapChunk);
        for (size_t i = chunk * parallelMapChunk; i < end; ++i)
            values[i] = transform(i);
    });
    if (stop.isSet())
        throw RenderCancelled();
    return values;
}

}  // namespace ostrel
