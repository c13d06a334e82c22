/*
 * Defines when two conversations are equal, with texts matched by textEqual and the other fields
 * by their own operators.
 */
#include "ostrelkit/conversations/Conversation.h"

#include <algorithm>

namespace ostrel {
namespace {

// Texts compare in text order: canonically equal texts are equal.
bool sameTexts(const TextSet& a, const TextSet& b)
{
    // Given both ends, std::equal also compares the lengths, so a set that merely begins like the
    // other is not equal to it.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const std::string& x, const std::string& y) {
        return textEqual(x, y);
    });
}

// A missing text differs from an empty one; the texts are read only when both are present.
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    return a.has_value() == b.has_value() && (!a || textEqual(*a, *b));
}

}  // namespace

bool Conversation::operator==(const Conversation& other) const
{
    // Written out because a defaulted comparison would compare the strings byte by byte. A new
    // field must be added here too, or changes to it go unnoticed.
    return textEqual(id, other.id) && textEqual(displayName, other.displayName) && chatIDs == other.chatIDs &&
           targetHandles == other.targetHandles && sameTexts(identifiers, other.identifiers) &&
           lastMessageDate == other.lastMessageDate && messageCount == other.messageCount &&
           textEqual(primaryIdentifier, other.primaryIdentifier) && isContact == other.isContact &&
           isGroup == other.isGroup && participants == other.participants && sameText(groupName, other.groupName) &&
           sameTexts(legacyIDs, other.legacyIDs) && sameTexts(chatGUIDs, other.chatGUIDs) &&
           firstMessageDate == other.firstMessageDate && ownerHandles == other.ownerHandles &&
           isNoteToSelf == other.isNoteToSelf;
}

}  // namespace ostrel
