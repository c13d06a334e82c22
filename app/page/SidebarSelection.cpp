/*
 * Compares the picked row with the open conversation, then looks it up among the search hits for
 * its seed.
 */
#include "app/page/SidebarSelection.h"

namespace ostrel {

std::optional<SidebarSelection> SidebarSelection::of(const std::optional<std::string>& picked,
                                                     const std::optional<std::string>& selectedID,
                                                     const std::vector<ConversationSearch::Hit>& hits)
{
    if (!picked || picked == selectedID)
        return std::nullopt;
    for (const ConversationSearch::Hit& hit : hits)
        if (hit.id == *picked)
            return SidebarSelection{*picked, hit.snippetQuery};
    // A pick without a hit, as when the hits are empty, still opens, unseeded.
    return SidebarSelection{*picked, std::nullopt};
}

}  // namespace ostrel
