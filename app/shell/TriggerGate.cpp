/*
 * Measures each trigger against the last accepted one; a dropped trigger does not lengthen the
 * wait.
 */
#include "app/shell/TriggerGate.h"

namespace ostrel {

bool TriggerGate::pass()
{
    const SteadyClock::TimePoint now = clock_.now();
    // After one accepted at 0 ms, 300 ms is dropped and 301 ms passes.
    if (last_ && now - *last_ <= interval)
        return false;
    last_ = now;
    return true;
}

}  // namespace ostrel
