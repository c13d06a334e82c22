#pragma once

// What picking a row of the sidebar asks of the model: nothing for no row or for the open
// conversation; otherwise that conversation, with the query of its message-text hit as
// the find seed.

#include "ostrelkit/conversations/ConversationSearch.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct SidebarSelection {
    std::string id;
    std::optional<std::string> seedFind;

    static std::optional<SidebarSelection> of(const std::optional<std::string>& picked,
                                              const std::optional<std::string>& selectedID,
                                              const std::vector<ConversationSearch::Hit>& hits);
    bool operator==(const SidebarSelection&) const = default;
};

}  // namespace ostrel
