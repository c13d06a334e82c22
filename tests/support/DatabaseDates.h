#pragma once

// Message dates as the Messages database stores them, nanoseconds since the start of 2001,
// for tests that write rows of their own.

#include <cstdint>

namespace ostrel::test {

inline constexpr int64_t second = 1'000'000'000;
inline constexpr int64_t base = 700'000'000 * second;  // a nanosecond date in 2023

}  // namespace ostrel::test
