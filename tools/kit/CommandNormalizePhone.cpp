// normalize-phone: the "+" form of one phone number, or "none" when it is not taken for one.

#include "ostrelkit/contacts/HandleNormalizer.h"
#include "tools/kit/Command.h"

#include <iostream>

namespace ostrel::kit {
namespace {

int runNormalizePhone(std::span<const std::string> args)
{
    const Arguments arguments(args, {"region"});
    const std::string& number = arguments.positional(0, "NUMBER");
    if (arguments.positionals().size() > 1)
        throw UsageError("one NUMBER only");
    const std::string region = arguments.option("region").value_or(ContactsMap::currentRegion());
    std::cout << ContactsMap::normalizePhone(number, region).value_or("none") << '\n';
    return 0;
}

const Registration normalizePhoneRegistration{Command{
    "normalize-phone", "NUMBER [--region CC]",
    "the number as \"+\" and digits, read in region CC (default: the locale's), or none", runNormalizePhone}};

}  // namespace
}  // namespace ostrel::kit
