// read DB CONVERSATION_ID [--contacts VCF]: one conversation as the application reads it:
// its records, then its group event lines, then the rows that did not become records.

#include "ostrelkit/conversations/ConversationReader.h"
#include "tools/kit/Command.h"
#include "tools/kit/Loading.h"
#include "tools/kit/RecordLines.h"

#include <iostream>

namespace ostrel::kit {
namespace {

int runRead(std::span<const std::string> args)
{
    const Arguments arguments(args, {"contacts"});
    const std::string& database = arguments.positional(0, "DB");
    const std::string& id = arguments.positional(1, "CONVERSATION_ID");
    if (arguments.positionals().size() > 2)
        throw UsageError("one conversation only");

    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"));
    const Conversation& conversation = conversationWithID(loaded.conversations, id);
    const ConversationReader::Read read = ConversationReader{*loaded.db, loaded.resolvedLabels}.read(conversation, true);

    writeRecords(std::cout, read.records);
    writeEvents(std::cout, read.events);
    writeSkipped(std::cout, read.skipped);
    return 0;
}

const Registration readRegistration({"read", "DB CONVERSATION_ID [--contacts VCF]",
                                 "one conversation's records, group event lines and skipped rows as JSON Lines",
                                 runRead});

}  // namespace
}  // namespace ostrel::kit
