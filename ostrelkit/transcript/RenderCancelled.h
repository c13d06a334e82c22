#pragma once

// The error that ends a render whose result is no longer wanted.

#include <stdexcept>

namespace ostrel {

// A render stopped because its owner no longer wants the result (the renderer was
// cancelled, or the task that ran the render was). Nothing partial is returned.
class RenderCancelled : public std::runtime_error {
public:
    RenderCancelled() : std::runtime_error("The transcript was no longer needed, so rendering it stopped.") {}
};

}  // namespace ostrel
