/*
 * Finds the user's contacts file and reads it whole, turning a failure into an error or a sentence
 * for the user. The path comes from the environment or falls back to the data folder;
 * readContactsFile then fetches the bytes, and contactsFileProblem runs that same read and the
 * vCard parser to get its answer. isReadableContactsFile only opens the file, so one it accepts
 * can still be refused for its size.
 */
#include "ostrelkit/contacts/ContactsFile.h"

#include "ostrelkit/platform/ApplicationDataFolder.h"
#include "ostrelkit/contacts/ContactsFileError.h"
#include "ostrelkit/contacts/VCard.h"
#include "ostrelkit/platform/FileDescriptor.h"
#include "ostrelkit/platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <span>
#include <system_error>

namespace ostrel {
std::string expandTilde(std::string_view path, const Environment& environment)
{
    if (!path.starts_with('~'))
        return std::string(path);
    const size_t slash = path.find('/');
    // For "~ana/c.vcf" the slash is at 4, so the name is the 3 characters after the tilde, "ana";
    // for "~/c.vcf" the name is empty and null is passed instead. Without a slash the whole rest
    // is the name.
    const std::string user(path.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1));
    const auto home = homeFolder(environment, user.empty() ? nullptr : user.c_str());
    if (!home)
        return std::string(path);
    return *home + std::string(slash == std::string_view::npos ? std::string_view() : path.substr(slash));
}

std::filesystem::path contactsFilePath(const Environment& environment)
{
    if (const auto named = environment.variable("OSTREL_CONTACTS"); named && !named->empty())
        return expandTilde(*named, environment);
    if (const auto folder = applicationDataFolder(environment))
        return *folder / "contacts.vcf";
    return {};
}

std::vector<uint8_t> readContactsFile(const std::filesystem::path& path)
{
    using Reason = ContactsFileError::Reason;
    WholeFile file = WholeFile::read(path, contactsFileSizeLimit);
    switch (file.outcome) {
    case WholeFile::Outcome::read:
        return std::vector<uint8_t>(file.bytes.begin(), file.bytes.end());
    case WholeFile::Outcome::missing:
        throw ContactsFileError(Reason::missing, path);
    case WholeFile::Outcome::notPermitted:
        throw ContactsFileError(Reason::notPermitted, path);
    case WholeFile::Outcome::notRegularFile:
        throw ContactsFileError(Reason::notRegularFile, path);
    case WholeFile::Outcome::tooLarge:
        throw ContactsFileError(Reason::tooLarge, path);
    case WholeFile::Outcome::failed:
        break;
    }
    // A failed read ends here, with its error number turned into the system's message as the
    // detail.
    throw ContactsFileError(Reason::unreadable, path, std::generic_category().message(file.error));
}

std::optional<std::string> contactsFileProblem(const std::filesystem::path& path)
{
    // A refused read and a parser error both land in the catch below, so what() must be fit to
    // show.
    try {
        if (VCard::parse(std::span<const uint8_t>(readContactsFile(path))).empty())
            return "The contacts file " + path.string() + " holds no contact card.";
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

bool isReadableContactsFile(const std::filesystem::path& path)
{
    if (path.empty())
        return false;
    const FileDescriptor file{FileDescriptor::openForReading(path)};
    struct stat status{};
    return file.fd >= 0 && fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace ostrel
