#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"
#include "tools/kit/Command.h"

#include <iostream>

namespace ostrel::kit {
namespace {

// The verdict goes to standard output either way; exit code 3 marks a refused file.
int runSchema(std::span<const std::string> args)
{
    const Arguments arguments(args, {});
    ChatDatabase db(arguments.positional(0, "DB"));
    try {
        db.preflight();
    } catch (const UnsupportedSchemaError& error) {
        std::cout << error.what() << '\n';
        return 3;
    }
    std::cout << "ok\n";
    return 0;
}

const Registration schemaRegistration({"schema", "DB", "check that DB has the tables and columns Ostrel needs (exit 3 if not)",
                                 runSchema});

}  // namespace
}  // namespace ostrel::kit
