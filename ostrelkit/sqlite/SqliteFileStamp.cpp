#include "ostrelkit/sqlite/SqliteFileStamp.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace ostrel {
namespace {

// The database header holds the change counter that each commit with a rollback journal
// raises, and the page count.
constexpr int databaseHeaderSize = 100;

}  // namespace

SqliteFileStamp SqliteFileStamp::of(const std::filesystem::path& path, sqlite3* db)
{
    SqliteFileStamp stamp;
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return stamp;
    stamp.present = true;
    stamp.size = status.st_size;
    stamp.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    sqlite3_file* open = nullptr;
    if (S_ISREG(status.st_mode) && db && sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &open) == SQLITE_OK &&
        open && open->pMethods) {
        stamp.header.assign(databaseHeaderSize, '\0');
        // A short read leaves zeros, which is what a file shorter than a header reads as.
        open->pMethods->xRead(open, stamp.header.data(), databaseHeaderSize, 0);
    }
    return stamp;
}

}  // namespace ostrel
