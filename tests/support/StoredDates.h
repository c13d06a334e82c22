#pragma once

// Stored message dates (seconds or nanoseconds after 2001, or no date at all) with the
// moment each one stands for, exactly and as its whole second: one table for the stored-date
// rule and for a row's known date, which floors it.

#include <cstdint>
#include <optional>

namespace ostrel::test {

// 2001-01-01 00:00:00 UTC in Unix seconds.
inline constexpr double storedDateReference = 978307200.0;

struct StoredDateCase {
    std::optional<int64_t> stored;
    std::optional<double> unixSeconds;  // exactly; nothing when the value is no date
    std::optional<double> wholeSecond;  // rounded down to the second
};

inline constexpr StoredDateCase storedDateCases[] = {
    {std::nullopt, std::nullopt, std::nullopt},
    {0, std::nullopt, std::nullopt},
    {-1, std::nullopt, std::nullopt},
    {-5, std::nullopt, std::nullopt},
    {1, storedDateReference + 1, 978307201.0},
    {1'000'000'000, storedDateReference + 1e9, 1978307200.0},  // seconds, about 31.7 years on, not nanoseconds
    {9'223'372'036, storedDateReference + 9'223'372'036.0, 10201679236.0},
    {9'223'372'037, std::nullopt, std::nullopt},
    {999'999'999'999, std::nullopt, std::nullopt},
    {1'000'000'000'000, storedDateReference + 1000, 978308200.0},  // 2001-01-01 00:16:40 UTC
    {1'000'000'000'999, storedDateReference + 1000.000000999, 978308200.0},
    {1'999'500'000'000, storedDateReference + 1999.5, 978309199.0},  // 1999.5 s rounds down
    // The sum is taken in doubles before rounding down: 978309199.999999999 is already
    // 978309200 as a double, so that is the record's second.
    {1'999'999'999'999, storedDateReference + 1999.999999999, 978309200.0},
    {725'000'000'123'456'789, 725'000'000.123456789 + storedDateReference, 1703307200.0},
};

}  // namespace ostrel::test
