// contacts: the handles a vCard file names, one JSON line each in handle order.

#include "ostrelkit/contacts/ContactsMap.h"
#include "tools/kit/Command.h"
#include "tools/kit/Output.h"

#include <iostream>

namespace ostrel::kit {
namespace {

int runContacts(std::span<const std::string> args)
{
    const Arguments arguments(args, {"region"});
    const std::filesystem::path file = arguments.positional(0, "VCF");
    if (arguments.positionals().size() > 1)
        throw UsageError("one VCF only");
    // The argument of `value_or` is evaluated first, so the current region is looked up even when
    // --region is given.
    const std::string region = arguments.option("region").value_or(ContactsMap::currentRegion());
    const auto info = ContactsMap::buildContactInfo(file, region);
    // `names` decides which handles are printed and in which order.
    for (const auto& [handle, name] : info.names) {
        Json line;
        line["handle"] = handle;
        line["name"] = name;
        // `at` throws for a handle without an ID, so `contactIDs` must cover every key of `names`.
        // A photo is optional, and only its presence is reported.
        line["contactID"] = info.contactIDs.at(handle);
        line["hasPhoto"] = info.avatars.contains(handle);
        writeLine(std::cout, line);
    }
    return 0;
}

const Registration contactsRegistration{Command{"contacts", "VCF [--region CC]",
                                        "the contacts of a vCard file by normalized handle, as JSON Lines", runContacts}};

}  // namespace
}  // namespace ostrel::kit
