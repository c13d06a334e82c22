#pragma once

// Short ways to write the redactions tests put into sets and stores.

#include "ostrelkit/redaction/Redaction.h"

#include <optional>
#include <string>

namespace ostrel::test {

inline Redaction ranged(const std::string& guid, int64_t lower, int64_t upper)
{
    return {guid, IntRange{lower, upper}};
}

inline Redaction whole(const std::string& guid)
{
    return {guid, std::nullopt};
}

}  // namespace ostrel::test
