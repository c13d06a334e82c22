#pragma once

// The error that ends an extraction whose result is no longer wanted.

#include <stdexcept>

namespace ostrel {

// An extraction stopped because its caller no longer wants the result (the reader moved
// on to another conversation or range). Nothing partial is returned.
class ExtractionCancelled : public std::runtime_error {
public:
    ExtractionCancelled() : std::runtime_error("The messages were no longer needed, so reading them stopped.") {}
};

}  // namespace ostrel
