#pragma once

// Reads a small file into memory in one go, telling absent from unreadable; the one way
// the kit reads a file of the user's or of its own.

#include <cstdint>
#include <filesystem>
#include <string>

namespace ostrel {

// A small file read into memory in one go, with why it could not be. Only a regular file
// smaller than the size limit is read: the file is opened without blocking (a FIFO put in
// its place waits for no writer) and checked and read through that one descriptor, so a
// device, a folder or a FIFO is refused however it is reached, links included, and a file
// that grows while it is read stops at the limit.
struct WholeFile {
    enum class Outcome {
        read,
        // ENOENT, ENOTDIR.
        missing,
        // EACCES, EPERM.
        notPermitted,
        // A folder, a FIFO, a socket, a device.
        notRegularFile,
        // The size limit or more.
        tooLarge,
        // Any other error; `error` holds its errno.
        failed,
    };

    // Larger than any file of the project's own that is read whole.
    static constexpr uint64_t defaultSizeLimit = 64ull * 1024 * 1024;

    Outcome outcome = Outcome::missing;
    std::string bytes;
    int error = 0;

    static WholeFile read(const std::filesystem::path& path, uint64_t sizeLimit = defaultSizeLimit);
};

}  // namespace ostrel
