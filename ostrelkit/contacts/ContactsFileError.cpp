/*
 * Builds the sentence for a contacts file that was not read, and keeps the reason beside it so
 * callers can branch without parsing text.
 */
#include "ostrelkit/contacts/ContactsFileError.h"

namespace ostrel {
namespace {

std::string sentence(ContactsFileError::Reason reason, const std::filesystem::path& path, const std::string& detail)
{
    const std::string file = "The contacts file " + path.string();
    switch (reason) {
    case ContactsFileError::Reason::missing:
        return file + " does not exist.";
    case ContactsFileError::Reason::notPermitted:
        return file + " cannot be opened: permission denied.";
    case ContactsFileError::Reason::notRegularFile:
        return file + " is not a regular file.";
    case ContactsFileError::Reason::tooLarge:
        // The size is spelled out here, so it must change together with contactsFileSizeLimit.
        return file + " is too large: it must be smaller than 64 MiB.";
    case ContactsFileError::Reason::unreadable:
        break;
    }
    // Only this sentence uses `detail`, which should come without a full stop, as one is added.
    return file + " cannot be read: " + detail + ".";
}

}  // namespace

ContactsFileError::ContactsFileError(Reason reason, const std::filesystem::path& path, const std::string& detail)
    : std::runtime_error(sentence(reason, path, detail)), reason_(reason)
{
}

}  // namespace ostrel
