#pragma once

// One class of an archived class chain.

#include <cstdint>
#include <string>

namespace ostrel::typedstream {

// One class of an archived class chain, as the archive names and versions it.
struct Class {
    std::string name;
    uint64_t version = 0;

    bool operator==(const Class&) const = default;
};

}  // namespace ostrel::typedstream
