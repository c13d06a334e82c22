/*
 * Reads a conversation's records, skipped rows and, on request, group events inside one db.read
 * callback, with cancellation checked before, during and after the extraction.
 */
#include "ostrelkit/conversations/ConversationReader.h"

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/conversations/ExtractToken.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/sqlite/SqliteConnection.h"

namespace ostrel {

ConversationReader::Read ConversationReader::read(const Conversation& conversation, bool events,
                                                  const ExtractToken* token) const
{
    const Extractor extractor = Extractor::forConversation(conversation, labels);
    // A default stop token has no source behind it, so without a token the extraction sees no stop
    // request.
    const std::stop_token stop = token ? token->token() : std::stop_token();

    Read result = db.read([&](SqliteConnection& connection) {
        // Every attempt of the retry rule starts here, so each one checks first.
        if (token)
            token->check();
        Extraction extraction = extractor.extract(connection, conversation.chatIDs, stop);
        // Made anew in each attempt, so a failed one leaves nothing behind in the next.
        Read read;
        read.records = std::move(extraction.records);
        read.skipped = std::move(extraction.skipped);
        // A one-to-one conversation gets no events even when they are asked for.
        if (events && conversation.isGroup)
            read.events = extractor.extractSystemEvents(connection, conversation.chatIDs);
        return read;
    });
    // Catches a cancellation that came too late for the extraction to notice, so a complete but
    // unwanted result is not returned.
    if (token)
        token->check();
    return result;
}

}  // namespace ostrel
