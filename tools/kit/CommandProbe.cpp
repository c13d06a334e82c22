/*
 * Prints the name of the outcome that a read probe of PATH gives. The exit code is 0 whatever the
 * outcome, so a script has to compare the word.
 */
#include "ostrelkit/messagesdb/MessagesAccess.h"
#include "tools/kit/Command.h"

#include <iostream>

namespace ostrel::kit {
namespace {

int runProbe(std::span<const std::string> args)
{
    const Arguments arguments(args, {});
    std::cout << MessagesAccess::name(MessagesAccess::probeChatDB(arguments.positional(0, "PATH"))) << '\n';
    return 0;
}

const Registration probeRegistration({"probe", "PATH",
                                 "whether the file can be opened for reading: ok, denied or noDatabase", runProbe});

}  // namespace
}  // namespace ostrel::kit
