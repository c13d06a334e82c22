#include "ostrelkit/sqlite/SqliteFileStamp.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace ostrel {
namespace {

// The database header and the log header: the first holds the change counter that each
// commit with a rollback journal raises, the second the salts that change each time the
// log starts again from its beginning.
constexpr int databaseHeaderSize = 100;
constexpr int logHeaderSize = 32;

SqliteFileStamp::Part partOf(const std::string& path, sqlite3_file* open, int headerSize)
{
    SqliteFileStamp::Part part;
    struct stat status{};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return part;
    part.present = true;
    part.device = status.st_dev;
    part.inode = status.st_ino;
    part.size = status.st_size;
    part.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    part.changed = static_cast<int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    if (S_ISREG(status.st_mode) && open && open->pMethods) {
        part.header.assign(static_cast<size_t>(headerSize), '\0');
        // A short read leaves zeros, which is what a file shorter than a header reads as.
        open->pMethods->xRead(open, part.header.data(), headerSize, 0);
    }
    return part;
}

sqlite3_file* fileOf(sqlite3* db, int op)
{
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", op, &file) != SQLITE_OK)
        return nullptr;
    return file;
}

// SQLite keeps the log beside the file that links lead to, not beside the link.
std::string logPath(const std::filesystem::path& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return std::string(buffer) + "-wal";
    return path.string() + "-wal";
}

}  // namespace

SqliteFileStamp SqliteFileStamp::of(const std::filesystem::path& path, sqlite3* db)
{
    SqliteFileStamp stamp;
    stamp.database = partOf(path.string(), fileOf(db, SQLITE_FCNTL_FILE_POINTER), databaseHeaderSize);
    stamp.log = partOf(logPath(path), fileOf(db, SQLITE_FCNTL_JOURNAL_POINTER), logHeaderSize);
    return stamp;
}

bool SqliteFileStamp::sameFiles(const SqliteFileStamp& other) const
{
    const auto same = [](Part a, Part b) {
        a.header.clear();
        b.header.clear();
        return a == b;
    };
    return same(database, other.database) && same(log, other.log);
}

bool SqliteFileStamp::tornSince(const SqliteFileStamp& before) const
{
    if (database != before.database)
        return true;
    // A log made since the read began holds only frames committed after it.
    const Part& was = before.log;
    if (!was.present)
        return false;
    if (!log.present || log.device != was.device || log.inode != was.inode)
        return true;
    return log.header != was.header || log.size < was.size;
}

}  // namespace ostrel
