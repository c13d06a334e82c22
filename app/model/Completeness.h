#pragma once

// How complete the message history on this computer looks, judged at each load, arrival
// of history and refresh.

#include "ostrelkit/base/Date.h"

#include <cstddef>
#include <optional>
#include <string>

namespace ostrel {

struct Completeness {
    enum class Kind { sparse, empty, full };
    enum class SparseReason { shallowFloor, staleNewest };

    Kind kind = Kind::full;
    SparseReason reason = SparseReason::shallowFloor;  // only with sparse

    // The length of history below which it counts as shallow, and the age above which its
    // newest message counts as stale: 30 days.
    static constexpr double window = 2'592'000;

    static Completeness full() { return {}; }
    static Completeness empty() { return Completeness{Kind::empty, SparseReason::shallowFloor}; }
    static Completeness sparse(SparseReason reason) { return Completeness{Kind::sparse, reason}; }

    // The rule: no conversation is empty; unknown dates are full; history younger than the
    // window is shallow; a newest message older than the window is stale; else full. Both
    // comparisons are strict.
    static Completeness judge(size_t conversationCount, std::optional<Date> oldest, std::optional<Date> newest,
                              Date now);

    bool isSparse() const { return kind == Kind::sparse; }
    bool operator==(const Completeness& other) const
    {
        return kind == other.kind && (kind != Kind::sparse || reason == other.reason);
    }

    std::string text() const;
};

}  // namespace ostrel
