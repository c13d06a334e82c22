/*
 * Turns the outcome of a database probe into an exception with a readable sentence. The sentence
 * is built while the base class is being set up, before any member exists, so the function that
 * words it is static.
 */
#include "ostrelkit/messagesdb/MessagesAccessError.h"

namespace ostrel {

MessagesAccessError::MessagesAccessError(MessagesAccess::AccessProbe probe, const std::filesystem::path& path)
    : std::runtime_error(describe(probe, path)), probe_(probe)
{
}

std::string MessagesAccessError::describe(MessagesAccess::AccessProbe probe, const std::filesystem::path& path)
{
    switch (probe) {
    case MessagesAccess::AccessProbe::noDatabase:
        return "There is no Messages database at " + path.string() + ".";
    case MessagesAccess::AccessProbe::denied:
        return "The Messages database at " + path.string() + " could not be opened for reading.";
    // Not a failure, yet the constructor accepts it, so it falls through to a sentence that is
    // still true.
    case MessagesAccess::AccessProbe::ok:
        break;
    }
    return "The Messages database at " + path.string() + " could be opened.";
}

}  // namespace ostrel
