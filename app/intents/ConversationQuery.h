#pragma once

// The conversations the command line offers and looks up: by id, by a typed name or
// handle, and the suggestions before anything is typed. Pure functions over the list.

#include "ostrelkit/conversations/Conversation.h"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A conversation as an action passes it around: its id and the name shown for it when it
// was made.
struct ConversationEntity {
    std::string id;
    std::string name;

    bool operator==(const ConversationEntity&) const = default;
};

struct ConversationQuery {
    ConversationQuery() = delete;

    static constexpr size_t suggestedCount = 50;

    // The name a conversation is shown by: a group's composed name, a contact's name as it
    // stands, otherwise the handle in its pretty form.
    static std::string shownName(const Conversation& conversation);
    static ConversationEntity entity(const Conversation& conversation);

    // The conversations whose id is among `ids`, in list order, each once; unknown ids
    // give nothing and the order of `ids` plays no part.
    static std::vector<ConversationEntity> entitiesFor(const std::vector<std::string>& ids,
                                                       const std::vector<Conversation>& conversations);
    // Name, participant and handle matches of `text`, never message text, in search order;
    // a blank text gives the whole list.
    static std::vector<ConversationEntity> matching(std::string_view text, const std::vector<Conversation>& conversations);
    // The first conversations of the list.
    static std::vector<ConversationEntity> suggested(const std::vector<Conversation>& conversations);
};

}  // namespace ostrel
