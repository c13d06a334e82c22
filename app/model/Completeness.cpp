/*
 * Judges how complete the history looks from the conversation count and the dates of its oldest
 * and newest messages, and spells the verdict as text.
 */
#include "app/model/Completeness.h"

namespace ostrel {

Completeness Completeness::judge(size_t conversationCount, std::optional<Date> oldest, std::optional<Date> newest,
                                 Date now)
{
    if (conversationCount == 0)
        return empty();
    if (!oldest || !newest)
        return full();
    // An oldest message 10 days old gives 864,000 seconds, under the window, so the history is
    // shallow.
    if (now.unixSeconds - oldest->unixSeconds < window)
        return sparse(SparseReason::shallowFloor);
    if (now.unixSeconds - newest->unixSeconds > window)
        return sparse(SparseReason::staleNewest);
    return full();
}

std::string Completeness::text() const
{
    switch (kind) {
    case Kind::empty: return "empty";
    case Kind::full: return "full";
    case Kind::sparse: return reason == SparseReason::shallowFloor ? "sparse(shallowFloor)" : "sparse(staleNewest)";
    }
    return "full";
}

}  // namespace ostrel
