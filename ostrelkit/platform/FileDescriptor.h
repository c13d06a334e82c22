#pragma once

// A file descriptor that closes itself, the one way the kit opens a file it only reads or
// inspects, and the one way it writes a whole buffer.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

namespace ostrel {

struct FileDescriptor {
    int fd = -1;

    explicit FileDescriptor(int opened) : fd(opened) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Opened for reading without blocking on a FIFO, without taking a terminal and without
    // leaking into a program started meanwhile; a negative descriptor and errno on failure.
    static int openForReading(const std::filesystem::path& path)
    {
        int opened;
        do {
            opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        } while (opened < 0 && errno == EINTR);
        return opened;
    }

    // Writes every byte, retrying interrupted and short writes; 0, or the errno of the
    // write that failed.
    static int writeAll(int fd, std::string_view bytes)
    {
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            written += static_cast<size_t>(n);
        }
        return 0;
    }
};

}  // namespace ostrel
