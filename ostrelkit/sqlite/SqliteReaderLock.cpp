// The reader's lock of chat.db-shm that a read holds, as SQLite's own readers hold it.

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

// chat.db-shm: eight lock bytes from offset 120: the writer's, the checkpointer's,
// recovery's, then the five readers'. A checkpoint takes reader 0's byte for writing before
// it copies any frame into the database file, and each other reader's byte whose mark is
// short of what it would copy, to move the mark up (or copies no further than the mark); a
// writer that starts the log again takes readers 1 to 4's bytes for writing first.
constexpr off_t firstReaderLock = 120 + 3;
constexpr int readerSlots = 5;

// The checkpoint's record after the two headers: how many frames are copied, then the marks.
constexpr size_t copiedFramesAt = 96;
constexpr size_t readMarksAt = 100;

// How long a read waits for a writer that holds the lock it needs; copying a few hundred
// frames takes milliseconds.
constexpr auto checkpointWait = std::chrono::seconds(2);

uint32_t nativeWord(const unsigned char* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The header's own checksum: its first 40 bytes as words of this machine's order.
bool checksumHolds(const unsigned char* header)
{
    uint32_t s1 = 0;
    uint32_t s2 = 0;
    for (size_t at = 0; at < 40; at += 8) {
        s1 += nativeWord(header + at) + s2;
        s2 += nativeWord(header + at + 4) + s1;
    }
    return s1 == nativeWord(header + 40) && s2 == nativeWord(header + 44);
}

enum class Looked { built, unbuilt, changing };

Looked lookAt(const std::optional<SharedIndex>& index, const std::array<unsigned char, 2 * indexHeaderSize>& both)
{
    if (!index)
        return Looked::unbuilt;
    // A writer changes the second copy, then the first: copies that differ were caught halfway.
    if (std::memcmp(both.data(), both.data() + indexHeaderSize, indexHeaderSize) != 0)
        return Looked::changing;
    return index->valid ? Looked::built : Looked::unbuilt;
}

std::optional<SharedIndex> readShared(int fd, Looked& looked)
{
    std::array<unsigned char, indexPrefix> prefix{};
    if (readAt(fd, prefix.data(), prefix.size(), 0) != static_cast<ssize_t>(prefix.size())) {
        looked = Looked::unbuilt;
        return std::nullopt;
    }
    SharedIndex index;
    std::memcpy(index.header.data(), prefix.data(), indexHeaderSize);
    index.valid = std::memcmp(prefix.data(), prefix.data() + indexHeaderSize, indexHeaderSize) == 0 &&
                  prefix[indexIsInit] != 0 && checksumHolds(prefix.data());
    index.lastFrame = nativeWord(prefix.data() + indexLastFrame);
    index.copiedFrames = nativeWord(prefix.data() + copiedFramesAt);
    for (int slot = 0; slot < readerSlots; ++slot)
        index.readMarks[static_cast<size_t>(slot)] = nativeWord(prefix.data() + readMarksAt + 4 * static_cast<size_t>(slot));
    std::array<unsigned char, 2 * indexHeaderSize> both{};
    std::memcpy(both.data(), prefix.data(), both.size());
    std::optional<SharedIndex> found(index);
    looked = lookAt(found, both);
    return found;
}

// The slot to lock for a read of the log as `index` has it, as SQLite's reader picks it.
struct Choice {
    int slot = 0;
    bool fileOnly = false;
    uint32_t mark = 0;
};

Choice choose(const SharedIndex& index)
{
    // Everything copied: the database file alone holds the last commit.
    if (index.copiedFrames == index.lastFrame)
        return {0, true, 0};
    Choice best;
    for (int slot = 1; slot < readerSlots; ++slot) {
        const uint32_t mark = index.readMarks[static_cast<size_t>(slot)];
        if (mark <= index.lastFrame && (best.slot == 0 || mark >= best.mark))
            best = {slot, false, mark};
    }
    // No mark to hold (none is at or short of the last frame): slot 0 keeps every checkpoint
    // out, and a log with frames left to copy is not started again before a checkpoint has
    // copied them.
    return best;
}

}  // namespace

std::array<unsigned char, 8> SharedIndex::salts() const
{
    std::array<unsigned char, 8> salts{};
    std::memcpy(salts.data(), header.data() + indexSalts, salts.size());
    return salts;
}

std::optional<SharedIndex> sharedIndexOf(int fd)
{
    Looked looked = Looked::unbuilt;
    return readShared(fd, looked);
}

bool lockSlot(int fd, int type, int slot)
{
    struct flock lock{};
    lock.l_type = static_cast<short>(type);
    lock.l_whence = SEEK_SET;
    lock.l_start = firstReaderLock + slot;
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

ReaderLock takeLock(File* db, const File* lender)
{
    ReaderLock taken;
    const std::string shm = db->path + "-shm";
    struct stat atPath{};
    if (::stat(shm.c_str(), &atPath) != 0) {
        closeDescriptor(db->lockFd);
        // No chat.db-shm, no writer in write-ahead mode: a writer makes it before anything
        // else, so `whole` looks whether one came during the read.
        taken.hold = errno == ENOENT ? Hold::noIndexFile : Hold::unlockable;
        return taken;
    }
    if (db->lockFd >= 0 && (db->lockDevice != atPath.st_dev || db->lockInode != atPath.st_ino))
        closeDescriptor(db->lockFd);
    if (db->lockFd < 0) {
        // Opened for reading only, never made: nothing is written beside the database.
        db->lockFd = openForReading(shm);
        struct stat opened{};
        if (db->lockFd < 0) {
            taken.hold = errno == ENOENT ? Hold::noIndexFile : Hold::unlockable;
            return taken;
        }
        if (::fstat(db->lockFd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            closeDescriptor(db->lockFd);
            return taken;
        }
        db->lockDevice = opened.st_dev;
        db->lockInode = opened.st_ino;
    }
    // A read of the same files under way holds its slot, which keeps its mark where it is:
    // the same lock gives the same promise.
    if (lender && lender->reading && lender->lockSlot >= 0 && lender->lockDevice == db->lockDevice &&
        lender->lockInode == db->lockInode) {
        if (lockSlot(db->lockFd, F_RDLCK, lender->lockSlot)) {
            taken.hold = Hold::locked;
            taken.slot = lender->lockSlot;
            taken.fileOnly = lender->lockFileOnly;
            taken.salts = lender->lockSalts;
            taken.index = sharedIndexOf(db->lockFd);
            return taken;
        }
        if (errno != EAGAIN && errno != EACCES) {
            taken.hold = Hold::unlockable;
            return taken;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + checkpointWait;
    for (;;) {
        Looked looked = Looked::unbuilt;
        const std::optional<SharedIndex> before = readShared(db->lockFd, looked);
        if (looked != Looked::changing) {
            const Choice choice = looked == Looked::built ? choose(*before) : Choice{};
            if (lockSlot(db->lockFd, F_RDLCK, choice.slot)) {
                // chat.db-shm says after the lock what it said before: the mark and the log
                // it belongs to are the ones the lock keeps.
                Looked lookedAfter = Looked::unbuilt;
                const std::optional<SharedIndex> after = readShared(db->lockFd, lookedAfter);
                const bool same =
                    lookedAfter == looked &&
                    (looked != Looked::built ||
                     (after->header == before->header && after->copiedFrames == before->copiedFrames &&
                      after->readMarks[static_cast<size_t>(choice.slot)] ==
                          before->readMarks[static_cast<size_t>(choice.slot)]));
                if (same) {
                    taken.hold = Hold::locked;
                    taken.slot = choice.slot;
                    taken.fileOnly = choice.fileOnly;
                    if (looked == Looked::built) {
                        taken.index = after;
                        taken.salts = after->salts();
                    }
                    return taken;
                }
                lockSlot(db->lockFd, F_UNLCK, choice.slot);
                continue;
            }
            if (errno != EAGAIN && errno != EACCES) {
                taken.hold = Hold::unlockable;
                return taken;
            }
        }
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

IndexFileMark indexFileMark(const ReaderLock& lock)
{
    IndexFileMark mark;
    if (lock.hold == Hold::noIndexFile) {
        mark.state = IndexFileMark::State::absent;
        return mark;
    }
    if (lock.hold != Hold::locked || !lock.index || !lock.index->valid)
        return mark;
    mark.state = IndexFileMark::State::known;
    mark.salts = lock.index->salts();
    return mark;
}

}  // namespace ostrel::readonlyfiles
