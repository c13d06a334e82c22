// conversations: the conversation list of a Messages database, one JSON line per
// conversation in list order.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"
#include "tools/kit/Command.h"
#include "tools/kit/ConversationLines.h"
#include "tools/kit/Loading.h"
#include "tools/kit/Output.h"

#include <iostream>

namespace ostrel::kit {
namespace {

int runConversations(std::span<const std::string> args)
{
    const Arguments arguments(args, {"contacts", "stitch", "region"});
    const std::filesystem::path file = arguments.positional(0, "DB");
    if (arguments.positionals().size() > 1)
        throw UsageError("one DB only");
    // Stitch mode and region are settled before the database is opened.
    const GroupStitch stitch = stitchMode(arguments.option("stitch"));
    const std::string region = arguments.option("region").value_or(ContactsMap::currentRegion());

    ChatDatabase db(file);
    try {
        // Runs before the list is read, so an unsupported schema ends with its message on stderr
        // and code 3, the code set aside for this case. Other exceptions leave the function.
        db.preflight();
    } catch (const UnsupportedSchemaError& error) {
        std::cerr << error.what() << '\n';
        return 3;
    }
    // Without a contacts file no names are read at all: conversations show numbers.
    std::optional<Conversations::Names> names;
    // Set together with `names` or not at all, so the list gets either both maps or neither.
    std::optional<Conversations::ContactIDs> contactIDs;
    if (const auto vcf = arguments.option("contacts")) {
        auto info = ContactsMap::buildContactInfo(std::filesystem::path(*vcf), region);
        // Both maps are moved out, so `info` must not be read for them afterwards.
        names = std::move(info.names);
        contactIDs = std::move(info.contactIDs);
    }
    // The region is the same one the contacts were built with, so handles from the file and from
    // the database are treated alike.
    const auto conversations = Conversations::list(db, false, names, contactIDs, {}, stitch, region);
    for (const Conversation& conversation : conversations)
        writeLine(std::cout, conversationJson(conversation));
    return 0;
}

const Registration conversationsRegistration{
    Command{"conversations", "DB [--contacts VCF] [--stitch exact|fuzzy] [--region CC]",
            "the conversation list as JSON Lines, newest first (stitching fuzzy unless exact is asked)", runConversations}};

}  // namespace
}  // namespace ostrel::kit
