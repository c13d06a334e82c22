#include "ostrelkit/sqlite/SqliteFileStamp.h"

#include "ostrelkit/sqlite/SqliteReadOnlyFileLayer.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace ostrel {
namespace {

// The database header holds the change counter that each commit with a rollback journal
// raises, and the page count.
constexpr int databaseHeaderSize = 100;
constexpr int tailSize = 4096;

constexpr char magic[] = "SQLite format 3";

bool isDatabase(const std::string& header)
{
    return header.size() >= sizeof magic && std::memcmp(header.data(), magic, sizeof magic) == 0;
}

// The header's write and read versions: 2 and 2 in write-ahead mode.
bool inLogMode(const std::string& header)
{
    return header.size() > 19 && header[18] == 2 && header[19] == 2;
}

}  // namespace

SqliteFileStamp::Change SqliteFileStamp::since(const SqliteFileStamp& before) const
{
    if (*this == before)
        return Change::none;
    if (!present || !before.present || device != before.device || inode != before.inode)
        return Change::copied;
    // A copy written over the file begins by cutting it, and writes from its start.
    if (size == 0 || size < before.size || !isDatabase(header))
        return Change::copied;
    const bool logLive = inLogMode(before.header) && inLogMode(header) && before.logBeside && logBeside;
    return logLive ? Change::written : Change::copied;
}

SqliteFileStamp SqliteFileStamp::of(const std::filesystem::path& path, sqlite3* db)
{
    SqliteFileStamp stamp;
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return stamp;
    stamp.present = true;
    stamp.device = static_cast<uint64_t>(status.st_dev);
    stamp.inode = static_cast<uint64_t>(status.st_ino);
    stamp.size = status.st_size;
    stamp.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    // Read through the connection's own file (a descriptor of another, closed, would drop
    // the connection's locks on it), past the layer's note of what a read takes from it.
    sqlite3_file* open = nullptr;
    if (S_ISREG(status.st_mode) && db && sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &open) == SQLITE_OK &&
        open && open->pMethods) {
        readonlyfiles::File* ours = readonlyfiles::databaseOf(db);
        sqlite3_file* file = ours && ours->real && ours->real->pMethods ? ours->real : open;
        stamp.header.assign(databaseHeaderSize, '\0');
        // A short read leaves zeros, which is what a file shorter than a header reads as.
        file->pMethods->xRead(file, stamp.header.data(), databaseHeaderSize, 0);
        // The last page changes with nearly every change that leaves the size and the header
        // as they were, as a copy of another database of the same size does.
        if (stamp.size > databaseHeaderSize) {
            std::array<unsigned char, tailSize> tail{};
            const int64_t from = std::max<int64_t>(databaseHeaderSize, stamp.size - tailSize);
            const int amount = static_cast<int>(stamp.size - from);
            file->pMethods->xRead(file, tail.data(), amount, from);
            stamp.tail = readonlyfiles::digestOf(tail.data(), static_cast<size_t>(amount));
        }
    }
    // The log beside the file the connection has open (SQLite looks beside the file a link
    // leads to).
    const char* opened = db ? sqlite3_db_filename(db, "main") : nullptr;
    const std::string log = (opened && *opened ? std::string(opened) : path.string()) + "-wal";
    struct stat logStatus{};
    stamp.logBeside = ::stat(log.c_str(), &logStatus) == 0 && S_ISREG(logStatus.st_mode);
    return stamp;
}

}  // namespace ostrel
