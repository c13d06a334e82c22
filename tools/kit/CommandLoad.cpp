// load DB [--contacts VCF] [--stitch exact|fuzzy]: what the application's loader gives:
// one summary line (conversation count, whether contacts were read, the owner's names),
// then the conversation list as `conversations` prints it.

#include "ostrelkit/contacts/ContactsFile.h"
#include "tools/kit/Command.h"
#include "tools/kit/ConversationLines.h"
#include "tools/kit/Loading.h"
#include "tools/kit/Output.h"

#include <iostream>
#include <optional>
#include <string>

namespace ostrel::kit {
namespace {

int runLoad(std::span<const std::string> args)
{
    const Arguments arguments(args, {"contacts", "stitch"});
    const std::string& database = arguments.positional(0, "DB");
    if (arguments.positionals().size() > 1)
        throw UsageError("one DB only");
    const GroupStitch stitch = stitchMode(arguments.option("stitch"));

    const ConversationLoader::Result loaded = loadConversations(database, arguments.option("contacts"), stitch);
    Json summary;
    summary["conversations"] = loaded.conversations.size();
    summary["contactsGranted"] = loaded.contactsGranted;
    summary["ownerNames"] = Json::object();
    for (const auto& [label, names] : loaded.people.ownerNames())
        summary["ownerNames"][label] = names;
    // A load never ends for its contacts; why the file named gave no names is said here.
    if (const std::optional<std::string> contacts = arguments.option("contacts"))
        if (const std::optional<std::string> problem = contactsFileProblem(*contacts))
            summary["contactsFileProblem"] = *problem;
    writeLine(std::cout, summary);
    for (const Conversation& conversation : loaded.conversations)
        writeLine(std::cout, conversationJson(conversation));
    return 0;
}

const Registration loadRegistration({"load", "DB [--contacts VCF] [--stitch exact|fuzzy]",
                                 "load as the application does: a summary line, then the conversation list "
                                 "(names from the desktop's address book with the contacts file VCF, else the user's contacts "
                                 "file; stitching fuzzy unless exact)",
                                 runLoad});

}  // namespace
}  // namespace ostrel::kit
