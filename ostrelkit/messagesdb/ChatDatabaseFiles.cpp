#include "ostrelkit/messagesdb/ChatDatabase.h"

#include "ostrelkit/messagesdb/ChatDatabaseFileError.h"
#include "ostrelkit/platform/FileDescriptor.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace ostrel {
namespace {

using Reason = ChatDatabaseFileError::Reason;

// What a file that is not a regular file is; nothing for a regular file.
std::optional<Reason> irregularKind(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return Reason::folder;
    if (S_ISFIFO(mode))
        return Reason::pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Reason::device;
    if (S_ISSOCK(mode))
        return Reason::socket;
    return Reason::notRegularFile;
}

enum class Presence { absent, regular, unknown };

// Whether the file at `path` (links followed) is there and regular, checked through one
// descriptor; throws for any other kind of file. A file that cannot be opened for another
// reason (permissions, a link loop) is SQLite's to report, in its own words.
Presence checkOpened(const std::filesystem::path& path, const std::filesystem::path& database)
{
    const FileDescriptor file{FileDescriptor::openForReading(path)};
    if (file.fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return Presence::absent;
        // A socket, or a device without a driver, cannot be opened at all.
        struct stat status{};
        if (error == ENXIO && ::stat(path.c_str(), &status) == 0)
            if (const auto kind = irregularKind(status.st_mode))
                throw ChatDatabaseFileError(*kind, database, path);
        return Presence::unknown;
    }
    struct stat status{};
    if (::fstat(file.fd, &status) != 0)
        return Presence::unknown;
    if (const auto kind = irregularKind(status.st_mode))
        throw ChatDatabaseFileError(*kind, database, path);
    // SQLite takes an empty file for a new, empty database, which would then lack every
    // table; what the user has is a copy that stopped before its first byte.
    if (path == database && status.st_size == 0)
        throw ChatDatabaseFileError(Reason::empty, database, path);
    return Presence::regular;
}

// The same by name alone, without opening the file: closing a descriptor of chat.db-shm
// would drop the locks that the open connections of this process hold on it.
Presence checkNamed(const std::filesystem::path& path, const std::filesystem::path& database)
{
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? Presence::absent : Presence::unknown;
    if (const auto kind = irregularKind(status.st_mode))
        throw ChatDatabaseFileError(*kind, database, path);
    return Presence::regular;
}

// SQLite looks for the companion files beside the file a link leads to, not beside the link.
std::filesystem::path resolved(const std::filesystem::path& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

// Throws for a file at `path`, or beside it, that SQLite must not be given.
void checkFiles(const std::filesystem::path& path)
{
    // SQLite opens the database and its companions with blocking reads: a FIFO in any of
    // these places would stop the open for good, and a folder or a device would fail later
    // with a misleading diagnosis. Every descriptor opened here is closed again before
    // SQLite opens the file.
    if (checkOpened(path, path) != Presence::regular)
        return;
    const std::string base = resolved(path).string();
    checkOpened(base + "-wal", path);
    checkNamed(base + "-shm", path);
    checkNamed(base + "-journal", path);
}

}  // namespace

std::shared_ptr<SqliteQueue> ChatDatabase::openQueue(const std::filesystem::path& path)
{
    checkFiles(path);
    auto known = std::make_shared<std::optional<Identity>>();
    auto queue = std::make_shared<SqliteQueue>(
        path, [path, known](SqliteConnection& changed) { checkContinues(path, *known, changed); });
    try {
        *known = queue->read(identityOf);
    } catch (const SqliteError&) {
        // A file without the tables that name chats and people has no list to protect; the
        // schema check says what it lacks.
    }
    return queue;
}

}  // namespace ostrel
