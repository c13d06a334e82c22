/*
 * Prints the chat summaries of a database as JSON Lines, the one-to-one chats first and then the
 * groups. Both lists are fetched before the first line is written, so a query that throws leaves
 * no partial output. The small helpers settle how missing and empty values look, which keeps the
 * two kinds of line alike.
 */
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "tools/kit/Command.h"
#include "tools/kit/Output.h"

#include <iostream>

namespace ostrel::kit {
namespace {

// A missing value becomes null, so it can be told from a stored empty string.
Json text(const std::optional<std::string>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json texts(const TextSet& values)
{
    // A default Json is null; starting from an array makes an empty set print as [].
    Json array = Json::array();
    for (const auto& value : values)
        array.push_back(value);
    return array;
}

int runSummaries(std::span<const std::string> args)
{
    const Arguments arguments(args, {});
    ChatDatabase db(arguments.positional(0, "DB"));
    // One snapshot for both queries, as a list build takes it.
    const SchemaSnapshot schema = db.schemaSnapshot();
    const auto oneToOne = db.conversationSummaries(schema);
    const auto groups = db.groupConversationSummaries(schema);
    for (const auto& s : oneToOne) {
        Json line;
        line["kind"] = "oneToOne";
        line["chatID"] = s.chatID;
        line["identifier"] = text(s.identifier);
        line["service"] = text(s.service);
        line["handleID"] = s.handleID;
        line["lastMessageDate"] = isoDate(s.lastMessageDate);
        line["messageCount"] = s.messageCount;
        line["guid"] = text(s.guid);
        line["ownerIdentifiers"] = texts(s.ownerIdentifiers);
        writeLine(std::cout, line);
    }
    // Group lines have no handleID but add displayName, participantHandles, groupID and
    // firstMessageDate, so a reader should look at kind before it picks fields.
    for (const auto& s : groups) {
        Json line;
        line["kind"] = "group";
        line["chatID"] = s.chatID;
        line["identifier"] = text(s.identifier);
        line["service"] = text(s.service);
        line["displayName"] = text(s.displayName);
        line["lastMessageDate"] = isoDate(s.lastMessageDate);
        line["messageCount"] = s.messageCount;
        line["participantHandles"] = s.participantHandles;
        line["guid"] = text(s.guid);
        line["groupID"] = text(s.groupID);
        line["firstMessageDate"] = jsonDate(s.firstMessageDate);
        line["ownerIdentifiers"] = texts(s.ownerIdentifiers);
        writeLine(std::cout, line);
    }
    return 0;
}

const Registration summariesRegistration({"summaries", "DB",
                                 "print the one-to-one and group chat summaries as JSON Lines", runSummaries});

}  // namespace
}  // namespace ostrel::kit
