#pragma once

// A file descriptor that closes itself, and the one way the kit opens a file it only reads
// or inspects.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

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
};

}  // namespace ostrel
