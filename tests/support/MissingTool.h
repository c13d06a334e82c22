#pragma once
// Lets a test that needs a tool or font the project's set-up installs skip when run by hand
// without it, and fail when the project's own test run lacks it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace ostrel::test {

// scripts/test sets OSTREL_REQUIRE_TOOLS=1: everything it installs must then be present.
inline bool toolsRequired()
{
    const char* value = std::getenv("OSTREL_REQUIRE_TOOLS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace ostrel::test

// Ends the test when `present` is false: a skip by hand, a failure under scripts/test.
#define OSTREL_SKIP_WITHOUT(present, what)                                                    \
    do {                                                                                      \
        if (!(present)) {                                                                     \
            if (::ostrel::test::toolsRequired())                                              \
                GTEST_FAIL() << (what) << " is missing; scripts/setup-deps installs it";      \
            GTEST_SKIP() << (what) << " is missing; run scripts/setup-deps";                  \
        }                                                                                     \
    } while (false)
