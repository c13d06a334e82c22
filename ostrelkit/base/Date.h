#pragma once

// The kit's point in time, in seconds after the Unix epoch.

#include <compare>

namespace ostrel {

// A point in time, as seconds after 1970-01-01 00:00:00 UTC. Messages stores its dates
// counted from 2001-01-01, which is `referenceDate` in this count.
struct Date {
    double unixSeconds = 0;

    static constexpr double referenceOffset = 978307200.0;
    static constexpr Date referenceDate() { return Date{referenceOffset}; }
    static constexpr Date fromReferenceSeconds(double seconds) { return Date{seconds + referenceOffset}; }
    // The bounds that stand for "no limit": 1 January of the years 1 and 4001, 00:00 UTC.
    static constexpr Date distantPast() { return Date{-62135769600.0}; }
    static constexpr Date distantFuture() { return Date{64092211200.0}; }

    constexpr double secondsSinceReference() const { return unixSeconds - referenceOffset; }

    auto operator<=>(const Date&) const = default;
};

}  // namespace ostrel
