#pragma once

// The conversation list as the commands that need it load it: through the application's
// loader, with the database named on the command line and, when given, a vCard file in
// place of the user's contacts file.

#include "ostrelkit/conversations/ConversationLoader.h"

#include <optional>
#include <string>

namespace ostrel::kit {

// Writes the refusal of an unsupported database to standard error and ends the command
// with exit code 3; every other error is thrown on.
ConversationLoader::Result loadConversations(const std::string& database, const std::optional<std::string>& contacts,
                                             GroupStitch stitch = GroupStitch::fuzzy);

// The conversation with this id, or with this id among its older ids; throws when none has it.
const Conversation& conversationWithID(const std::vector<Conversation>& conversations, const std::string& id);

// "exact" or "fuzzy" (the default when absent); anything else is a usage error.
GroupStitch stitchMode(const std::optional<std::string>& text);

}  // namespace ostrel::kit
