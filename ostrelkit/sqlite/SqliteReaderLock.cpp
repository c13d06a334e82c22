// The first reader's lock of chat.db-shm, which keeps every checkpoint away from a read.

#include "ostrelkit/sqlite/SqliteReaderLock.h"

#include "ostrelkit/sqlite/SqliteError.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace ostrel::readonlyfiles {
namespace {

// chat.db-shm: eight lock bytes from offset 120 (the writer's, the checkpointer's, recovery's,
// then five readers'). A checkpoint takes the first reader's byte for writing before it
// copies any frame into the database file, so a reader that holds it for reading keeps
// the database file as it is.
constexpr off_t firstReaderLock = 120 + 3;


// How long a read waits for a checkpoint that holds the first reader's lock; copying a
// few hundred frames takes milliseconds.
constexpr auto checkpointWait = std::chrono::seconds(2);

}  // namespace

bool lockByte(int fd, int type)
{
    struct flock lock{};
    lock.l_type = static_cast<short>(type);
    lock.l_whence = SEEK_SET;
    lock.l_start = firstReaderLock;
    lock.l_len = 1;
    // An open file description's own lock: closing another descriptor of chat.db-shm in this
    // process (or another connection's) does not drop it, and it conflicts with the writer's
    // locks as theirs do with each other.
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

Hold takeLock(File* db)
{
    const std::string shm = db->path + "-shm";
    struct stat atPath{};
    if (::stat(shm.c_str(), &atPath) != 0) {
        closeDescriptor(db->lockFd);
        // No chat.db-shm, no writer in write-ahead mode: a writer makes it before anything
        // else, so `whole` looks whether one came during the read.
        return errno == ENOENT ? Hold::noIndexFile : Hold::unlockable;
    }
    if (db->lockFd >= 0 && (db->lockDevice != atPath.st_dev || db->lockInode != atPath.st_ino))
        closeDescriptor(db->lockFd);
    if (db->lockFd < 0) {
        // Opened for reading only, never made: nothing is written beside the database.
        db->lockFd = openForReading(shm);
        struct stat opened{};
        if (db->lockFd < 0)
            return errno == ENOENT ? Hold::noIndexFile : Hold::unlockable;
        if (::fstat(db->lockFd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            closeDescriptor(db->lockFd);
            return Hold::unlockable;
        }
        db->lockDevice = opened.st_dev;
        db->lockInode = opened.st_ino;
    }
    const auto deadline = std::chrono::steady_clock::now() + checkpointWait;
    for (;;) {
        if (lockByte(db->lockFd, F_RDLCK))
            return Hold::locked;
        if (errno != EAGAIN && errno != EACCES)
            return Hold::unlockable;
        if (std::chrono::steady_clock::now() >= deadline)
            throw SqliteError(SQLITE_BUSY, "Another program kept the Messages database busy; try again in a moment.");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

std::optional<DatabaseHeader> databaseHeaderOf(File* db)
{
    DatabaseHeader header{};
    if (!db->real || !db->real->pMethods)
        return std::nullopt;
    const int rc = db->real->pMethods->xRead(db->real, header.data(), static_cast<int>(header.size()), 0);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return std::nullopt;
    return header;
}

bool inLogMode(File* db)
{
    // The header's write and read versions: 1 with a rollback journal, 2 with a log.
    unsigned char versions[2] = {0, 0};
    if (!db->real || !db->real->pMethods || db->real->pMethods->xRead(db->real, versions, 2, 18) != SQLITE_OK)
        return true;
    return !(versions[0] == 1 && versions[1] == 1);
}

IndexFileMark indexFileMark(const File* db, Hold hold)
{
    IndexFileMark mark;
    if (hold == Hold::noIndexFile) {
        mark.state = IndexFileMark::State::absent;
        return mark;
    }
    if (hold != Hold::locked)
        return mark;
    // The index header is kept twice; a writer changes the first copy, then the second, so
    // copies that differ were caught halfway and say nothing.
    std::array<unsigned char, 2 * indexHeaderSize> headers{};
    if (readAt(db->lockFd, headers.data(), headers.size(), 0) != static_cast<ssize_t>(headers.size()))
        return mark;
    if (std::memcmp(headers.data(), headers.data() + indexHeaderSize, indexHeaderSize) != 0)
        return mark;
    mark.state = IndexFileMark::State::known;
    std::memcpy(mark.salts.data(), headers.data() + indexSalts, mark.salts.size());
    return mark;
}

}  // namespace ostrel::readonlyfiles
