/*
 * Opens the database named on the command line and prints its oldest and newest message dates on
 * two lines.
 */
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "tools/kit/Command.h"
#include "tools/kit/Output.h"

#include <iostream>

namespace ostrel::kit {
namespace {

int runBounds(std::span<const std::string> args)
{
    const Arguments arguments(args, {});
    ChatDatabase db(arguments.positional(0, "DB"));
    const auto bounds = db.messageDateBounds();
    // If either date is absent the output is the single word none, still with exit code 0.
    if (!bounds.oldest || !bounds.newest) {
        std::cout << "none\n";
        return 0;
    }
    std::cout << isoDateWithFraction(*bounds.oldest) << '\n' << isoDateWithFraction(*bounds.newest) << '\n';
    return 0;
}

const Registration boundsRegistration({"bounds", "DB", "print the oldest and newest message dates, or none", runBounds});

}  // namespace
}  // namespace ostrel::kit
