#pragma once

// Faults in memory that is about to be written for the first time, on several threads.

#include <cstddef>

namespace ostrel {

// Makes the pages inside [begin, begin + bytes) present and writable without changing what
// they hold, split over up to `threads` threads (0: one per processor), so that a copy of
// megabytes into fresh memory does not then take its page faults one at a time on one
// thread. Only whole pages inside the range are touched; a small range, or a system that
// cannot, is left as it is.
void faultIn(void* begin, size_t bytes, unsigned threads);

}  // namespace ostrel
