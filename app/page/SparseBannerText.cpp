/*
 * Chooses between two fixed wordings, with title and message going through the same test so that
 * the two always match.
 */
#include "app/page/SparseBannerText.h"

#include "ostrelkit/platform/PlatformTexts.h"

namespace ostrel::SparseBannerText {

namespace {

// The reason counts only while the history is sparse; a history that is not sparse gets the other
// wording.
bool stale(const Completeness& completeness)
{
    return completeness.isSparse() && completeness.reason == Completeness::SparseReason::staleNewest;
}

}  // namespace

std::string title(const Completeness& completeness)
{
    return stale(completeness) ? "Only seeing old messages?" : "Only seeing recent messages?";
}

std::string message(const Completeness& completeness)
{
    return std::string(platformText(
        stale(completeness) ? "Turn on Messages in iCloud to bring your latest messages to this Mac."
                            : "Turn on Messages in iCloud to bring your full history to this Mac."));
}

}  // namespace ostrel::SparseBannerText
