/*
 * Opens the database named by the argument, takes its change token and prints the two parts on one
 * line, watermark first, with a space between them for a script to split.
 */
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "tools/kit/Command.h"

#include <iostream>

namespace ostrel::kit {
namespace {

int runToken(std::span<const std::string> args)
{
    const Arguments arguments(args, {});
    ChatDatabase db(arguments.positional(0, "DB"));
    const auto token = db.changeToken();
    std::cout << token.messageWatermark << ' ' << token.dataVersion << '\n';
    return 0;
}

const Registration tokenRegistration({"token", "DB", "print the change token: the newest message row id and the data version",
                                 runToken});

}  // namespace
}  // namespace ostrel::kit
