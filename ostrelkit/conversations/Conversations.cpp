#include "ostrelkit/conversations/Conversations.h"

namespace ostrel::Conversations {

std::string chatKey(const std::optional<std::string>& guid, int64_t chatID)
{
    if (guid && !guid->empty())
        return *guid;
    return "rowid:" + std::to_string(chatID);
}

std::string conversationID(const TextSet& chatKeys)
{
    // A TextSet is ordered in text order, so its first member is the smallest.
    return chatKeys.empty() ? std::string("chat:") : "chat:" + *chatKeys.begin();
}

}  // namespace ostrel::Conversations
