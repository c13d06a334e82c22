#pragma once

// A half-open range of integer positions.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ostrel {

// A half-open range of integer positions: `lower` included, `upper` excluded. Ranges inside
// message bodies count UTF-16 code units. Nothing forces lower ≤ upper: a stored range may be
// empty or reversed, and whoever reads it decides what that means.
struct IntRange {
    int64_t lower = 0;
    int64_t upper = 0;

    constexpr int64_t length() const { return upper - lower; }
    constexpr bool isEmpty() const { return upper <= lower; }
    // True when the two share at least one position (ranges that only touch do not).
    constexpr bool overlaps(IntRange other) const { return lower < other.upper && other.lower < upper; }
    constexpr bool contains(IntRange other) const { return lower <= other.lower && other.upper <= upper; }

    auto operator<=>(const IntRange&) const = default;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::IntRange> {
    size_t operator()(const ostrel::IntRange& range) const noexcept
    {
        const size_t a = std::hash<int64_t>()(range.lower);
        return a ^ (std::hash<int64_t>()(range.upper) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
