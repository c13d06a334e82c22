/*
 * Takes a mark of the file at a path, so that a later mark can show it replaced, cut short or
 * overwritten. readAt gets identity, size, header and digest through one descriptor, so they
 * belong to the same file even if the path is switched meanwhile. holdsWhole weighs the header
 * against the size, and departsFrom compares a mark with an earlier one.
 */
#include "ostrelkit/messagesdb/ChatDBFileMark.h"

#include "ostrelkit/platform/FileDescriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace ostrel {
namespace {

uint32_t bigEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The header's promise: the magic text, and as many pages as it counts. The count is only
// kept up to date when the "version valid for" field matches the change counter.
constexpr char magic[] = "SQLite format 3";

bool holdsWhole(const std::array<unsigned char, 100>& header, ssize_t got, off_t size)
{
    if (size == 0)
        return true;
    // The comparison includes the terminating zero of the magic text, 16 bytes in all.
    if (got < static_cast<ssize_t>(header.size()) || std::memcmp(header.data(), magic, sizeof magic) != 0)
        return false;
    // The field has two bytes, so 65536 cannot be stored in it and is written as 1.
    const uint32_t pageSize = bigEndian(&header[16], 2) == 1 ? 65536 : bigEndian(&header[16], 2);
    const uint32_t changeCounter = bigEndian(&header[24], 4);
    const uint32_t pages = bigEndian(&header[28], 4);
    const uint32_t validFor = bigEndian(&header[92], 4);
    if (pages == 0 || validFor != changeCounter)
        return true;
    // Ten pages of 4096 bytes need a size of at least 40960. The product is taken in 64 bits
    // because it would wrap at 4 GiB in 32.
    return static_cast<uint64_t>(size) >= static_cast<uint64_t>(pages) * pageSize;
}

// FNV-1a, 64 bits.
uint64_t digest(const unsigned char* bytes, ssize_t count, uint64_t from = 0xcbf29ce484222325ULL)
{
    for (ssize_t i = 0; i < count; ++i)
        from = (from ^ bytes[i]) * 0x100000001b3ULL;
    return from;
}

}  // namespace

ChatDBFileMark ChatDBFileMark::readAt(const std::filesystem::path& path)
{
    ChatDBFileMark mark;
    const FileDescriptor file{FileDescriptor::openForReading(path)};
    struct stat status{};
    // The default mark returned here has readable false, which departsFrom takes as a departure
    // from any earlier mark.
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0)
        return mark;
    mark.readable = true;
    mark.device = status.st_dev;
    mark.inode = status.st_ino;
    mark.size = static_cast<uint64_t>(status.st_size);
    std::array<unsigned char, 100> header{};
    ssize_t got = 0;
    if (S_ISREG(status.st_mode)) {
        do {
            got = ::pread(file.fd, header.data(), header.size(), 0);
        } while (got < 0 && errno == EINTR);
    }
    mark.whole = S_ISREG(status.st_mode) && holdsWhole(header, got, status.st_size);
    mark.databaseHeader = got >= static_cast<ssize_t>(sizeof magic) && std::memcmp(header.data(), magic, sizeof magic) == 0;
    if (S_ISREG(status.st_mode)) {
        std::array<unsigned char, 4096> tail{};
        // A file shorter than 4096 bytes is read from its start, so its tail overlaps the header.
        const off_t from = std::max<off_t>(0, status.st_size - static_cast<off_t>(tail.size()));
        ssize_t tailGot = 0;
        do {
            tailGot = ::pread(file.fd, tail.data(), tail.size(), from);
        } while (tailGot < 0 && errno == EINTR);
        // The tail's digest seeds the header's, making one number depend on both. A failed read
        // returns -1 and counts as no bytes.
        mark.ends = digest(header.data(), std::max<ssize_t>(got, 0), digest(tail.data(), std::max<ssize_t>(tailGot, 0)));
    }
    return mark;
}

bool ChatDBFileMark::departsFrom(const ChatDBFileMark& before) const
{
    // Growth or a changed digest alone is no departure, since ordinary writes cause both.
    return !readable || device != before.device || inode != before.inode || (before.whole && !whole) ||
           size < before.size;
}

}  // namespace ostrel
