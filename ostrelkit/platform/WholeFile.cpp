/*
 * Reads a file through a single descriptor and sorts each failure into an outcome. The open error
 * is classified first, then type and size are checked on the open file, and only then are bytes
 * collected. Every result but a successful read carries empty bytes.
 */
#include "ostrelkit/platform/WholeFile.h"

#include "ostrelkit/platform/FileDescriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ostrel {

WholeFile WholeFile::read(const std::filesystem::path& path, uint64_t sizeLimit)
{
    const FileDescriptor file{FileDescriptor::openForReading(path)};
    if (file.fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {Outcome::missing, {}, error};
        if (error == EACCES || error == EPERM)
            return {Outcome::notPermitted, {}, error};
        if (error == ENXIO)  // a socket
            return {Outcome::notRegularFile, {}, error};
        return {Outcome::failed, {}, error};
    }
    struct stat status{};
    if (fstat(file.fd, &status) != 0)
        return {Outcome::failed, {}, errno};
    if (!S_ISREG(status.st_mode))
        return {Outcome::notRegularFile, {}, 0};
    // The limit itself is refused: with a limit of 10, a file of 9 bytes passes and one of 10 does
    // not.
    if (static_cast<uint64_t>(status.st_size) >= sizeLimit)
        return {Outcome::tooLarge, {}, 0};

    // The size can change while the file is read; the limit holds for what is read.
    WholeFile whole{Outcome::read, {}, 0};
    whole.bytes.reserve(static_cast<size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        // A signal interrupted the call before it read anything, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {Outcome::failed, {}, errno};
        if (n == 0)
            break;
        whole.bytes.append(buffer, static_cast<size_t>(n));
        if (whole.bytes.size() >= sizeLimit)
            return {Outcome::tooLarge, {}, 0};
    }
    return whole;
}

}  // namespace ostrel
