#pragma once

#include <compare>

namespace ostrel {

// A point in time, as seconds after 1970-01-01 00:00:00 UTC. Messages stores its dates
// counted from 2001-01-01, which is `referenceDate` in this count.
struct Date {
    double unixSeconds = 0;

    static constexpr double referenceOffset = 978307200.0;
    static constexpr Date referenceDate() { return Date{referenceOffset}; }
    static constexpr Date fromReferenceSeconds(double seconds) { return Date{seconds + referenceOffset}; }

    constexpr double secondsSinceReference() const { return unixSeconds - referenceOffset; }

    auto operator<=>(const Date&) const = default;
};

}  // namespace ostrel
