#pragma once

// The error for data that holds no vCard at all.

#include <stdexcept>

namespace ostrel {

// Data handed to the vCard reader that holds no vCard at all; `what()` says so.
class VCardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ostrel
