/*
 * Keeps one process-wide activation pointer, null until install(), which does not take ownership.
 */
#include "app/platform/WindowActivation.h"

namespace ostrel {

namespace {

WindowActivation* current = nullptr;

}  // namespace

void WindowActivation::install(WindowActivation* activation)
{
    current = activation;
}

WindowActivation* WindowActivation::installed()
{
    return current;
}

}  // namespace ostrel
