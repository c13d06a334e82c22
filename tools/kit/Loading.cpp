/*
 * Loads the conversations for the kit's commands and picks one by id. A refused schema is reported
 * on standard error and leaves as ExitCode 3, so callers need no catch for it. conversationWithID
 * returns a reference into the caller's vector, which must outlive it.
 */
#include "tools/kit/Loading.h"

#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"
#include "tools/kit/Command.h"

#include <iostream>
#include <stdexcept>

namespace ostrel::kit {

ConversationLoader::Result loadConversations(const std::string& database, const std::optional<std::string>& contacts,
                                             GroupStitch stitch)
{
    ConversationLoader::Source source;
    source.database = database;
    if (contacts)
        source.contactsFile = *contacts;
    try {
        return ConversationLoader::load(stitch, source);
    } catch (const UnsupportedSchemaError& error) {
        std::cerr << error.what() << '\n';
        throw ExitCode{3};
    }
}

const Conversation& conversationWithID(const std::vector<Conversation>& conversations, const std::string& id)
{
    // The whole list is searched by main id before any legacy id counts, so a conversation's own
    // id wins over the same text among another's legacy ids.
    for (const Conversation& conversation : conversations)
        if (conversation.id == id)
            return conversation;
    for (const Conversation& conversation : conversations)
        if (conversation.legacyIDs.contains(id))
            return conversation;
    throw std::runtime_error("No conversation has the id \"" + id + "\".");
}

GroupStitch stitchMode(const std::optional<std::string>& text)
{
    if (!text || *text == "fuzzy")
        return GroupStitch::fuzzy;
    if (*text == "exact")
        return GroupStitch::exact;
    throw UsageError("--stitch takes exact or fuzzy");
}

}  // namespace ostrel::kit
