#include "ostrelkit/contacts/ContactsFile.h"

#include "ostrelkit/platform/ApplicationDataFolder.h"
#include "ostrelkit/contacts/ContactsFileError.h"
#include "ostrelkit/platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace ostrel {
namespace {

}  // namespace

std::string expandTilde(std::string_view path, const Environment& environment)
{
    if (!path.starts_with('~'))
        return std::string(path);
    const size_t slash = path.find('/');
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
    const FileDescriptor file{FileDescriptor::openForReading(path)};
    if (file.fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw ContactsFileError(Reason::missing, path);
        if (error == EACCES || error == EPERM)
            throw ContactsFileError(Reason::notPermitted, path);
        if (error == ENXIO)  // a socket
            throw ContactsFileError(Reason::notRegularFile, path);
        throw ContactsFileError(Reason::unreadable, path, std::generic_category().message(error));
    }
    struct stat status{};
    if (fstat(file.fd, &status) != 0)
        throw ContactsFileError(Reason::unreadable, path, std::generic_category().message(errno));
    if (!S_ISREG(status.st_mode))
        throw ContactsFileError(Reason::notRegularFile, path);
    if (static_cast<uint64_t>(status.st_size) >= contactsFileSizeLimit)
        throw ContactsFileError(Reason::tooLarge, path);

    // The size can change while the file is read; the limit holds for what is read.
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(status.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ContactsFileError(Reason::unreadable, path, std::generic_category().message(errno));
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() >= contactsFileSizeLimit)
            throw ContactsFileError(Reason::tooLarge, path);
    }
    return bytes;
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
