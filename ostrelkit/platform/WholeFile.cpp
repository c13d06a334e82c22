#include "ostrelkit/platform/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ostrel {

WholeFile WholeFile::read(const std::filesystem::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::failed, {}};
    WholeFile file{Outcome::read, {}};
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            file = {Outcome::failed, {}};
            break;
        }
        file.bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return file;
}

}  // namespace ostrel
