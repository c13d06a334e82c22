#include "ostrelkit/sqlite/SqlitePrivateCopy.h"

#include "ostrelkit/sqlite/SqliteError.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

// How many times the files are copied before the copy is given up as never still.
constexpr int copyAttempts = 5;
constexpr size_t chunk = size_t{1} << 20;

// A descriptor closed with its scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

int openToRead(const std::filesystem::path& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t readSome(int fd, unsigned char* buffer, size_t amount, off_t offset)
{
    ssize_t n;
    do {
        n = ::pread(fd, buffer, amount, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

SqlitePrivateCopy::Mark::FileMark fileMarkOf(int fd, size_t headerSize)
{
    SqlitePrivateCopy::Mark::FileMark mark;
    struct stat status{};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return mark;
    mark.present = true;
    mark.device = status.st_dev;
    mark.inode = status.st_ino;
    mark.size = status.st_size;
    readSome(fd, mark.header.data(), headerSize, 0);
    return mark;
}

// A log SQLite would read: its header names the format and a page size.
bool holdsALog(const SqlitePrivateCopy::Mark::FileMark& log)
{
    if (!log.present || log.size < 32)
        return false;
    const auto word = [&](size_t at) {
        return (uint32_t{log.header[at]} << 24) | (uint32_t{log.header[at + 1]} << 16) |
               (uint32_t{log.header[at + 2]} << 8) | log.header[at + 3];
    };
    const uint32_t pageSize = word(8);
    return (word(0) & 0xfffffffe) == 0x377f0682 && pageSize >= 512 && pageSize <= 65536 &&
           (pageSize & (pageSize - 1)) == 0;
}

// Copies what `from` holds, to its end as it is then, into a new file `to`; the error's
// text when it cannot.
std::string copyInto(int from, const std::filesystem::path& to)
{
    Descriptor out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
    if (out.fd < 0)
        return std::strerror(errno);
    std::vector<unsigned char> buffer(chunk);
    for (off_t offset = 0;;) {
        const ssize_t got = readSome(from, buffer.data(), buffer.size(), offset);
        if (got < 0)
            return std::strerror(errno);
        if (got == 0)
            break;
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out.fd, buffer.data() + written, static_cast<size_t>(got - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::strerror(errno);
            written += n;
        }
        offset += got;
    }
    return {};
}

// Whether `copy` holds exactly what `from` holds now.
bool sameBytes(int from, const std::filesystem::path& copy)
{
    Descriptor kept{openToRead(copy)};
    if (kept.fd < 0)
        return false;
    std::vector<unsigned char> a(chunk);
    std::vector<unsigned char> b(chunk);
    for (off_t offset = 0;;) {
        const ssize_t got = readSome(from, a.data(), a.size(), offset);
        const ssize_t had = readSome(kept.fd, b.data(), b.size(), offset);
        if (got < 0 || had != got || std::memcmp(a.data(), b.data(), static_cast<size_t>(got)) != 0)
            return false;
        if (got == 0)
            return true;
        offset += got;
    }
}

std::string beside(const std::filesystem::path& path, const char* suffix) { return path.string() + suffix; }

[[noreturn]] void cannotCopy(const std::filesystem::path& database, const std::string& whyUnguarded,
                             const std::string& problem)
{
    throw SqliteError(SQLITE_CANTOPEN,
                      "Ostrel cannot read the Messages database at " + database.string() +
                          " safely: it cannot lock " + beside(database, "-shm") +
                          ", which the program that writes the database shares with its readers (" + whyUnguarded +
                          "), and it could not copy the database to read the copy instead (" + problem +
                          "). Make " + beside(database.filename(), "-shm") +
                          " readable for your user, or quit the program that writes the database, and try again.");
}

void removeFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

SqlitePrivateCopy::Mark SqlitePrivateCopy::markOf(const std::filesystem::path& database)
{
    Mark mark;
    {
        Descriptor file{openToRead(database)};
        mark.database = fileMarkOf(file.fd, 100);
    }
    Descriptor log{openToRead(beside(database, "-wal"))};
    mark.log = fileMarkOf(log.fd, 32);
    return mark;
}

SqlitePrivateCopy::SqlitePrivateCopy(std::filesystem::path source, std::filesystem::path folder, Mark mark)
    : source_(std::move(source)), folder_(std::move(folder)), mark_(std::move(mark))
{
    copy_ = folder_ / source_.filename();
}

SqlitePrivateCopy::~SqlitePrivateCopy() { removeFolder(folder_); }

bool SqlitePrivateCopy::current() const
{
    const Mark now = markOf(source_);
    if (now != mark_)
        return false;
    // A log that holds frames under the same header has had none added since, and was not
    // started again: the state is the same, however far a checkpoint has copied it.
    if (holdsALog(now.log))
        return true;
    // A log cut to nothing before and after may have been written and copied in meanwhile,
    // leaving nothing to see in it: the database's bytes tell.
    Descriptor source{openToRead(source_)};
    return source.fd >= 0 && sameBytes(source.fd, copy_);
}

std::unique_ptr<SqlitePrivateCopy> SqlitePrivateCopy::take(const std::filesystem::path& database,
                                                           const std::string& whyUnguarded)
{
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        cannotCopy(database, whyUnguarded, error.message());
    std::string pattern = (temporary / "org.ostrel.Ostrel copy-XXXXXX").string();
    // mkdtemp makes the folder 0700.
    if (!::mkdtemp(pattern.data()))
        cannotCopy(database, whyUnguarded, std::strerror(errno));
    const std::filesystem::path folder = pattern;
    const std::filesystem::path name = database.filename();
    try {
        for (int attempt = 1; attempt <= copyAttempts; ++attempt) {
            std::filesystem::remove(folder / name, error);
            std::filesystem::remove(beside(folder / name, "-wal"), error);
            const Mark before = markOf(database);
            Descriptor source{openToRead(database)};
            if (source.fd < 0)
                cannotCopy(database, whyUnguarded, std::strerror(errno));
            if (const std::string problem = copyInto(source.fd, folder / name); !problem.empty())
                cannotCopy(database, whyUnguarded, problem);
            Descriptor log{openToRead(beside(database, "-wal"))};
            if (log.fd < 0 && errno != ENOENT)
                cannotCopy(database, whyUnguarded, std::strerror(errno));
            const Mark::FileMark copiedLog = fileMarkOf(log.fd, 32);
            if (log.fd >= 0)
                if (const std::string problem = copyInto(log.fd, beside(folder / name, "-wal")); !problem.empty())
                    cannotCopy(database, whyUnguarded, problem);
            const Mark after = markOf(database);
            const Mark::FileMark copiedDatabase = fileMarkOf(source.fd, 100);
            const bool sameDatabaseFile = before.database.present && after.database.present &&
                                          copiedDatabase.device == before.database.device &&
                                          copiedDatabase.inode == before.database.inode &&
                                          after.database.device == before.database.device &&
                                          after.database.inode == before.database.inode;
            bool whole = false;
            if (holdsALog(before.log)) {
                // Not started again from before the database was copied until after the log
                // was: every frame a checkpoint copied meanwhile is in the copied log.
                whole = sameDatabaseFile && after.log.present && after.log.device == before.log.device &&
                        after.log.inode == before.log.inode && after.log.header == before.log.header &&
                        after.log.size >= before.log.size && copiedLog.device == before.log.device &&
                        copiedLog.inode == before.log.inode && copiedLog.header == before.log.header;
            } else {
                // Nothing to read over the database: the files did not change at all, and the
                // database's copy holds what the file holds after it.
                whole = sameDatabaseFile && after == before && !holdsALog(copiedLog) &&
                        sameBytes(source.fd, folder / name);
            }
            if (whole) {
                // The state the copy holds: the log only as far as it was copied, so that a
                // commit made since the copy shows.
                Mark held = after;
                held.log = copiedLog;
                if (held.log.present) {
                    struct stat copied{};
                    if (::stat(beside(folder / name, "-wal").c_str(), &copied) != 0)
                        cannotCopy(database, whyUnguarded, std::strerror(errno));
                    held.log.size = copied.st_size;
                }
                return std::unique_ptr<SqlitePrivateCopy>(new SqlitePrivateCopy(database, folder, std::move(held)));
            }
        }
    } catch (...) {
        removeFolder(folder);
        throw;
    }
    removeFolder(folder);
    throw SqliteError(SQLITE_BUSY, "Ostrel cannot lock " + beside(database, "-shm") + " (" + whyUnguarded +
                                       "), and the Messages database at " + database.string() +
                                       " changed each time Ostrel copied it to read the copy instead; try again in "
                                       "a moment, or make " +
                                       beside(database.filename(), "-shm") + " readable for your user.");
}

}  // namespace ostrel
