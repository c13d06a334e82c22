#include "ostrelkit/messagesdb/ChatDBFileMark.h"

#include "ostrelkit/platform/FileDescriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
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
bool holdsWhole(const std::array<unsigned char, 100>& header, ssize_t got, off_t size)
{
    static constexpr char magic[] = "SQLite format 3";
    if (size == 0)
        return true;
    if (got < static_cast<ssize_t>(header.size()) || std::memcmp(header.data(), magic, sizeof magic) != 0)
        return false;
    const uint32_t pageSize = bigEndian(&header[16], 2) == 1 ? 65536 : bigEndian(&header[16], 2);
    const uint32_t changeCounter = bigEndian(&header[24], 4);
    const uint32_t pages = bigEndian(&header[28], 4);
    const uint32_t validFor = bigEndian(&header[92], 4);
    if (pages == 0 || validFor != changeCounter)
        return true;
    return static_cast<uint64_t>(size) >= static_cast<uint64_t>(pages) * pageSize;
}

}  // namespace

ChatDBFileMark ChatDBFileMark::readAt(const std::filesystem::path& path)
{
    ChatDBFileMark mark;
    const FileDescriptor file{FileDescriptor::openForReading(path)};
    struct stat status{};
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
    return mark;
}

bool ChatDBFileMark::departsFrom(const ChatDBFileMark& before) const
{
    return !readable || device != before.device || inode != before.inode || (before.whole && !whole) ||
           size < before.size;
}

}  // namespace ostrel
