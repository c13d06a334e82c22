/*
 * Lets running work find out that it should stop, through a per-thread chain of flags in which one
 * set flag at any level is enough. Scopes must end in reverse order of creation.
 */
#include "ostrelkit/base/WorkStop.h"

namespace ostrel::WorkStop {

namespace {

thread_local const Scope* innermost = nullptr;

}  // namespace

Scope::Scope(const std::atomic<bool>& flag) : flag_(&flag), outer_(innermost)
{
    innermost = this;
}

Scope::~Scope()
{
    innermost = outer_;
}

Chain chain()
{
    return innermost;
}

// Just the pointer is taken over, so the chain's scopes must outlive this object.
Adopt::Adopt(Chain chain) : previous_(innermost)
{
    innermost = chain;
}

Adopt::~Adopt()
{
    innermost = previous_;
}

bool requested()
{
    for (const Scope* scope = innermost; scope != nullptr; scope = scope->outer_)
        if (scope->flag_->load(std::memory_order_relaxed))
            return true;
    return false;
}

void check()
{
    if (requested())
        throw WorkStopped();
}

}  // namespace ostrel::WorkStop
