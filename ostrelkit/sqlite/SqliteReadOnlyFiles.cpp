#include "ostrelkit/sqlite/SqliteReadOnlyFiles.h"

#include "ostrelkit/sqlite/SqliteError.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

constexpr int temporaryKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL |
                               SQLITE_OPEN_SUBJOURNAL;

// chat.db-shm: eight lock bytes from offset 120 (the writer's, the checkpointer's, recovery's,
// then five readers'). A checkpoint takes the first reader's byte for writing before it
// copies any frame into the database file, so a reader that holds it for reading keeps
// the database file as it is.
constexpr off_t firstReaderLock = 120 + 3;

// The log's header: magic, format, page size, checkpoint sequence, two salts, checksum.
// The salts change whenever the log starts again from its beginning.
constexpr size_t logHeaderSize = 32;
constexpr size_t logSaltOffset = 16;

// The index: two copies of its 48-byte header, then the checkpoint record, 136 bytes in
// all. Fields of the header are in this machine's byte order, except the salts, which are
// the log's bytes as they are.
constexpr size_t indexPrefix = 136;
constexpr size_t indexIsInit = 12;
constexpr size_t indexLastFrame = 16;
constexpr size_t indexFrameChecksum = 24;
constexpr size_t indexSalts = 32;

// What the log at the database's path looks like: the file, its size and its header.
struct LogState {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::array<unsigned char, logHeaderSize> header{};
    bool sameFile(const LogState& other) const
    {
        return present == other.present && device == other.device && inode == other.inode;
    }
};

using Regions = std::vector<std::unique_ptr<unsigned char[]>>;

enum class Kind {
    database,   // the platform's file, read only, with its locks
    companion,  // the log or a rollback journal: our own descriptor, read only
    temporary,  // SQLite's own scratch files: the platform's, as usual
};

// One open file as SQLite sees it: our header, then the platform layer's own file.
struct File {
    sqlite3_file base;  // first, so that SQLite's pointer is ours
    Kind kind = Kind::temporary;
    // Database and temporary files: the platform's file, kept just after this header.
    sqlite3_file* real = nullptr;
    // Companion files: the descriptor, -1 for a log that is not there (it reads as empty),
    // and the path, to follow a log that another program replaces or makes.
    int fd = -1;
    bool isLog = false;
    std::string path;

    // The database file only: the index of its log, in regions as SQLite asks for them;
    // the log file it was last checked against; and the lock.
    Regions index;
    int regionSize = 0;
    LogState builtFrom;
    bool rebuilding = false;
    bool reading = false;
    int lockFd = -1;
    dev_t lockDevice = 0;
    ino_t lockInode = 0;
};

sqlite3_vfs* platform()
{
    static sqlite3_vfs* const found = sqlite3_vfs_find(nullptr);
    return found;
}

File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

sqlite3_file* realOf(File* file)
{
    // Just past the header, which keeps the alignment SQLite gives its own files.
    static_assert(sizeof(File) % 8 == 0);
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + sizeof(File));
}

int openForReading(const std::string& path)
{
    int opened;
    do {
        opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (opened < 0 && errno == EINTR);
    return opened;
}

void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads `amount` bytes at `offset`; how many there were, or -1.
ssize_t readAt(int fd, void* buffer, size_t amount, off_t offset)
{
    size_t got = 0;
    while (got < amount) {
        const ssize_t n = ::pread(fd, static_cast<unsigned char*>(buffer) + got, amount - got,
                                  offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

LogState stateOf(int fd)
{
    LogState state;
    struct stat status{};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return state;
    state.present = true;
    state.device = status.st_dev;
    state.inode = status.st_ino;
    state.size = status.st_size;
    // A log shorter than its header reads as one of zeros, as SQLite takes it: empty.
    readAt(fd, state.header.data(), state.header.size(), 0);
    return state;
}

// ---- The methods of every file but the database's companions ----

int fileClose(sqlite3_file* file)
{
    File* self = of(file);
    int rc = SQLITE_OK;
    if (self->real && self->real->pMethods)
        rc = self->real->pMethods->xClose(self->real);
    closeDescriptor(self->fd);
    closeDescriptor(self->lockFd);
    self->~File();
    file->pMethods = nullptr;
    return rc;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    File* self = of(file);
    return self->real->pMethods->xRead(self->real, buffer, amount, offset);
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    File* self = of(file);
    if (self->kind != Kind::temporary)
        return SQLITE_READONLY;
    return self->real->pMethods->xWrite(self->real, buffer, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    File* self = of(file);
    if (self->kind != Kind::temporary)
        return SQLITE_READONLY;
    return self->real->pMethods->xTruncate(self->real, size);
}

int fileSync(sqlite3_file* file, int flags)
{
    File* self = of(file);
    if (self->kind != Kind::temporary)
        return SQLITE_OK;
    return self->real->pMethods->xSync(self->real, flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    File* self = of(file);
    return self->real->pMethods->xFileSize(self->real, size);
}

// Shared locks on the database are real, so a writer that keeps to SQLite's rules does not
// commit into a file with a rollback journal while it is read, nor fold its log in and
// remove it on closing. A reader never asks for more.
int fileLock(sqlite3_file* file, int level)
{
    File* self = of(file);
    return self->real->pMethods->xLock(self->real, level);
}

int fileUnlock(sqlite3_file* file, int level)
{
    File* self = of(file);
    return self->real->pMethods->xUnlock(self->real, level);
}

int fileCheckReservedLock(sqlite3_file* file, int* reserved)
{
    File* self = of(file);
    return self->real->pMethods->xCheckReservedLock(self->real, reserved);
}

int fileControl(sqlite3_file* file, int op, void* argument)
{
    File* self = of(file);
    // A size hint grows the file on disk.
    if (op == SQLITE_FCNTL_SIZE_HINT && self->kind != Kind::temporary)
        return SQLITE_OK;
    return self->real->pMethods->xFileControl(self->real, op, argument);
}

int fileSectorSize(sqlite3_file* file)
{
    File* self = of(file);
    return self->real->pMethods->xSectorSize(self->real);
}

int fileDeviceCharacteristics(sqlite3_file* file)
{
    File* self = of(file);
    return self->real->pMethods->xDeviceCharacteristics(self->real);
}

int indexMap(sqlite3_file* file, int region, int regionSize, int, void volatile** mapped)
{
    File* self = of(file);
    try {
        while (self->index.size() <= static_cast<size_t>(region))
            self->index.emplace_back(nullptr);
        auto& slot = self->index[static_cast<size_t>(region)];
        if (!slot)
            slot = std::make_unique<unsigned char[]>(static_cast<size_t>(regionSize));  // zeroed: an empty index
        self->regionSize = regionSize;
        *mapped = slot.get();
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        *mapped = nullptr;
        return SQLITE_NOMEM;
    }
}

// The index is this connection's alone: there is nobody to wait for. The lock that keeps
// other programs' checkpoints away is taken by Read, around the whole read.
int indexLock(sqlite3_file*, int, int, int) { return SQLITE_OK; }

void indexBarrier(sqlite3_file*) { std::atomic_thread_fence(std::memory_order_seq_cst); }

int indexUnmap(sqlite3_file* file, int)
{
    of(file)->index.clear();
    return SQLITE_OK;
}

// Version 2: the index methods, and no memory-mapped reads of the database.
const sqlite3_io_methods fileMethods = {
    2,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    indexMap,
    indexLock,
    indexBarrier,
    indexUnmap,
    nullptr,
    nullptr,
};

// ---- The database's companions: the log and a rollback journal ----
//
// Opened by us, not by the platform's layer: run as root, that layer hands every log and
// journal it opens to the database's owner, which changes the file (its inode's change
// time at least) each time a connection opens it.

int companionRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    File* self = of(file);
    const size_t wanted = static_cast<size_t>(amount);
    const ssize_t got = self->fd < 0 ? 0 : readAt(self->fd, buffer, wanted, static_cast<off_t>(offset));
    if (got < 0)
        return SQLITE_IOERR_READ;
    if (static_cast<size_t>(got) < wanted) {
        std::memset(static_cast<unsigned char*>(buffer) + got, 0, wanted - static_cast<size_t>(got));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int companionWrite(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int companionTruncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int companionSync(sqlite3_file*, int) { return SQLITE_OK; }

int companionSize(sqlite3_file* file, sqlite3_int64* size)
{
    File* self = of(file);
    struct stat status{};
    if (self->fd < 0) {
        *size = 0;
        return SQLITE_OK;
    }
    if (::fstat(self->fd, &status) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = status.st_size;
    return SQLITE_OK;
}

int companionLock(sqlite3_file*, int) { return SQLITE_OK; }
int companionUnlock(sqlite3_file*, int) { return SQLITE_OK; }

int companionCheckReservedLock(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int companionControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int companionSectorSize(sqlite3_file*) { return 4096; }
int companionDeviceCharacteristics(sqlite3_file*) { return 0; }

const sqlite3_io_methods companionMethods = {
    1,
    fileClose,
    companionRead,
    companionWrite,
    companionTruncate,
    companionSync,
    companionSize,
    companionLock,
    companionUnlock,
    companionCheckReservedLock,
    companionControl,
    companionSectorSize,
    companionDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Makes the log file follow the path: another program may have made, removed or replaced
// it since the connection opened it. Only between reads.
void follow(File* log)
{
    struct stat atPath{};
    const bool there = ::stat(log->path.c_str(), &atPath) == 0 && S_ISREG(atPath.st_mode);
    struct stat open{};
    const bool have = log->fd >= 0 && ::fstat(log->fd, &open) == 0;
    if (there == have && (!there || (atPath.st_dev == open.st_dev && atPath.st_ino == open.st_ino)))
        return;
    closeDescriptor(log->fd);
    if (!there)
        return;
    log->fd = openForReading(log->path);
    struct stat opened{};
    if (log->fd >= 0 && (::fstat(log->fd, &opened) != 0 || !S_ISREG(opened.st_mode)))
        closeDescriptor(log->fd);
}

// ---- The layer ----

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* self = new (file) File{};
    file->pMethods = nullptr;
    const bool temporary = name == nullptr || (flags & temporaryKinds) != 0;
    if (!temporary && (flags & SQLITE_OPEN_MAIN_DB) == 0) {
        // The log or a rollback journal.
        self->kind = Kind::companion;
        self->isLog = (flags & SQLITE_OPEN_WAL) != 0;
        self->path = name;
        self->fd = openForReading(self->path);
        if (self->fd < 0 && !(self->isLog && errno == ENOENT)) {
            // SQLite would make a log to read a database in write-ahead mode; without one
            // there is nothing to add to the database file, so only a missing log is taken.
            self->~File();
            return SQLITE_CANTOPEN;
        }
        struct stat status{};
        if (self->fd >= 0 && (::fstat(self->fd, &status) != 0 || !S_ISREG(status.st_mode))) {
            self->~File();
            return SQLITE_CANTOPEN;
        }
        if (outFlags)
            *outFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        file->pMethods = &companionMethods;
        return SQLITE_OK;
    }
    sqlite3_file* real = realOf(self);
    int openFlags = flags;
    if (!temporary)
        openFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
                               SQLITE_OPEN_DELETEONCLOSE)) |
                    SQLITE_OPEN_READONLY;
    int opened = 0;
    const int rc = platform()->xOpen(platform(), name, real, openFlags, &opened);
    if (rc != SQLITE_OK) {
        self->~File();
        return rc;
    }
    self->real = real;
    self->kind = temporary ? Kind::temporary : Kind::database;
    if (!temporary)
        self->path = name;
    if (outFlags)
        *outFlags = opened;
    file->pMethods = &fileMethods;
    return SQLITE_OK;
}

// Nothing is ever removed: a log left by another program is that program's.
int vfsDelete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return platform()->xAccess(platform(), name, flags, result);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return platform()->xFullPathname(platform(), name, size, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char* name) { return platform()->xDlOpen(platform(), name); }
void vfsDlError(sqlite3_vfs*, int size, char* message) { platform()->xDlError(platform(), size, message); }
void (*vfsDlSym(sqlite3_vfs*, void* library, const char* symbol))(void)
{
    return platform()->xDlSym(platform(), library, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* library) { platform()->xDlClose(platform(), library); }
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return platform()->xRandomness(platform(), size, out); }
int vfsSleep(sqlite3_vfs*, int microseconds) { return platform()->xSleep(platform(), microseconds); }
int vfsCurrentTime(sqlite3_vfs*, double* now) { return platform()->xCurrentTime(platform(), now); }
int vfsGetLastError(sqlite3_vfs*, int size, char* out) { return platform()->xGetLastError(platform(), size, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return platform()->xCurrentTimeInt64(platform(), now);
}

constexpr const char* layerName = "ostrel-read-only";

sqlite3_vfs* registered()
{
    // SQLite keeps the pointer it is given, so the layer lives as long as the program.
    static sqlite3_vfs vfs{};
    [[maybe_unused]] static const int registration = [] {
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(File)) + platform()->szOsFile;
        vfs.mxPathname = platform()->mxPathname;
        vfs.zName = layerName;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0);
    }();
    return &vfs;
}

// ---- Reading ----

File* databaseOf(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        file->pMethods != &fileMethods)
        return nullptr;
    File* self = of(file);
    return self->kind == Kind::database ? self : nullptr;
}

// The connection's log, once SQLite has opened it.
File* logOf(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &file) != SQLITE_OK || !file ||
        file->pMethods != &companionMethods)
        return nullptr;
    File* self = of(file);
    return self->isLog ? self : nullptr;
}

// Indexes built in this process, one for each log file: any connection to the same log
// may take a copy instead of reading the whole log again, when it still holds for the log
// as it is. The regions of an index are small (32 KiB for every 4,096 frames).
struct BuiltIndex {
    dev_t device = 0;
    ino_t inode = 0;
    int regionSize = 0;
    std::vector<std::vector<unsigned char>> regions;
};

class BuiltIndexes {
public:
    std::shared_ptr<const BuiltIndex> find(const LogState& log)
    {
        std::lock_guard lock(mutex_);
        const auto found = built_.find({log.device, log.inode});
        return found == built_.end() ? nullptr : found->second;
    }
    void keep(std::shared_ptr<const BuiltIndex> index)
    {
        std::lock_guard lock(mutex_);
        const std::pair<dev_t, ino_t> key{index->device, index->inode};
        // One for each log; logs replaced long ago are let go.
        if (built_.size() >= 8 && !built_.contains(key))
            built_.erase(built_.begin());
        built_[key] = std::move(index);
    }

private:
    std::mutex mutex_;
    std::map<std::pair<dev_t, ino_t>, std::shared_ptr<const BuiltIndex>> built_;
};

BuiltIndexes& builtIndexes()
{
    static BuiltIndexes indexes;
    return indexes;
}

unsigned char* ensureRegion(File* file, size_t region, int regionSize)
{
    while (file->index.size() <= region)
        file->index.emplace_back(nullptr);
    auto& slot = file->index[region];
    if (!slot)
        slot = std::make_unique<unsigned char[]>(static_cast<size_t>(regionSize));
    return slot.get();
}

void copyIndex(const BuiltIndex& from, File* to)
{
    for (size_t region = 0; region < from.regions.size(); ++region)
        if (!from.regions[region].empty())
            std::memcpy(ensureRegion(to, region, from.regionSize), from.regions[region].data(),
                        from.regions[region].size());
    to->regionSize = from.regionSize;
}

void copyIndex(const File* from, File* to)
{
    for (size_t region = 0; region < from->index.size(); ++region)
        if (from->index[region])
            std::memcpy(ensureRegion(to, region, from->regionSize), from->index[region].get(),
                        static_cast<size_t>(from->regionSize));
    to->regionSize = from->regionSize;
}

uint32_t nativeWord(const unsigned char* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint32_t bigEndianWord(const unsigned char* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

const unsigned char* firstRegion(const File* file)
{
    return file->index.empty() ? nullptr : file->index[0].get();
}

const unsigned char* firstRegion(const BuiltIndex& index)
{
    return index.regions.empty() || index.regions[0].empty() ? nullptr : index.regions[0].data();
}

// The index as SQLite last left it: built (it has a header), and how many frames it holds.
bool indexInitialized(const unsigned char* index)
{
    return index && index[indexIsInit] != 0;
}

uint32_t indexFrames(const unsigned char* index)
{
    return indexInitialized(index) ? nativeWord(index + indexLastFrame) : 0;
}

// The log's running checksum over `bytes` (a multiple of 8), its words in the order the
// log's magic number names.
void checksum(const unsigned char* bytes, size_t size, bool bigEndianWords, uint32_t& s1, uint32_t& s2)
{
    const auto word = [&](size_t at) {
        if (bigEndianWords)
            return bigEndianWord(bytes + at);
        return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
               (uint32_t{bytes[at + 3]} << 24);
    };
    for (size_t at = 0; at + 8 <= size; at += 8) {
        s1 += word(at) + s2;
        s2 += word(at + 4) + s1;
    }
}

// Whether an index still stands for the log as it is: the log was not started again since
// (its salts are the index's), and no transaction was committed after the index's last
// frame. Only a commit after it can have been copied into the database file by a
// checkpoint, so a read under the lock with this index sees one state. Frames after the
// last one are checked as SQLite checks them when it builds an index; usually the first
// one is a leftover of an earlier pass over the log and ends the check at once.
bool holdsFor(const unsigned char* index, const LogState& log, int fd)
{
    if (!indexInitialized(index))
        return false;
    const uint32_t frames = indexFrames(index);
    const unsigned char* header = log.header.data();
    const uint32_t magic = bigEndianWord(header);
    const uint32_t pageSize = bigEndianWord(header + 8);
    const bool validHeader = log.present && log.size >= static_cast<off_t>(logHeaderSize) &&
                             (magic & 0xfffffffe) == 0x377f0682 && pageSize >= 512 && pageSize <= 65536 &&
                             (pageSize & (pageSize - 1)) == 0;
    // A log without a valid header holds nothing SQLite would read.
    if (!validHeader)
        return frames == 0;
    if (frames > 0 && std::memcmp(header + logSaltOffset, index + indexSalts, 8) != 0)
        return false;
    const bool bigEndianWords = (magic & 1) != 0;
    uint32_t s1 = frames > 0 ? nativeWord(index + indexFrameChecksum) : bigEndianWord(header + 24);
    uint32_t s2 = frames > 0 ? nativeWord(index + indexFrameChecksum + 4) : bigEndianWord(header + 28);
    const size_t frameSize = 24 + pageSize;
    std::vector<unsigned char> frame(frameSize);
    for (off_t offset = static_cast<off_t>(logHeaderSize) + static_cast<off_t>(frames) * static_cast<off_t>(frameSize);;
         offset += static_cast<off_t>(frameSize)) {
        if (fd < 0 || readAt(fd, frame.data(), frameSize, offset) != static_cast<ssize_t>(frameSize))
            return true;
        if (std::memcmp(frame.data() + 8, header + logSaltOffset, 8) != 0)
            return true;
        checksum(frame.data(), 8, bigEndianWords, s1, s2);
        checksum(frame.data() + 24, pageSize, bigEndianWords, s1, s2);
        if (s1 != bigEndianWord(frame.data() + 16) || s2 != bigEndianWord(frame.data() + 20))
            return true;
        if (bigEndianWord(frame.data() + 4) != 0)
            return false;  // a commit
    }
}

enum class Hold { locked, noIndexFile, unlockable };

// How long a read waits for a checkpoint that holds the first reader's lock; copying a
// few hundred frames takes milliseconds.
constexpr auto checkpointWait = std::chrono::seconds(2);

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

}  // namespace

const char* SqliteReadOnlyFiles::vfsName() { return registered()->zName; }

struct SqliteReadOnlyFiles::Read::Held {
    sqlite3* db = nullptr;
    File* file = nullptr;
    Hold hold = Hold::unlockable;
};

SqliteReadOnlyFiles::Read::Read(sqlite3* db, sqlite3* sharing)
{
    File* file = databaseOf(db);
    if (!file)
        return;
    const Hold hold = takeLock(file);
    held_ = new Held{db, file, hold};
    try {
        adoptIndex(sharing);
    } catch (...) {
        if (hold == Hold::locked)
            lockByte(file->lockFd, F_UNLCK);
        delete held_;
        held_ = nullptr;
        throw;
    }
}

void SqliteReadOnlyFiles::Read::adoptIndex(sqlite3* sharing)
{
    sqlite3* db = held_->db;
    File* file = held_->file;
    File* log = logOf(db);
    int fd = -1;
    if (log) {
        follow(log);
        fd = log->fd;
    } else {
        // SQLite opens the log during the read; what is at its path now is what it finds.
        fd = openForReading(file->path + "-wal");
    }
    const LogState now = stateOf(fd);
    const File* lender = databaseOf(sharing);
    file->rebuilding = false;
    std::shared_ptr<const BuiltIndex> copy;
    if (lender && lender != file && lender->reading && indexInitialized(firstRegion(lender)) &&
        lender->builtFrom.sameFile(now)) {
        // The lender's read holds the lock since its index was checked: the same state.
        copyIndex(lender, file);
    } else if (holdsFor(firstRegion(file), now, fd)) {
        // As it was built: nothing committed since, so nothing copied into the database file
        // beyond what the index has.
    } else if (now.present && (copy = builtIndexes().find(now)) && holdsFor(firstRegion(*copy), now, fd)) {
        copyIndex(*copy, file);
    } else {
        // SQLite builds the index again from the log at the read's first page, all under
        // the lock: an index without a header is one to build.
        if (!file->index.empty() && file->index[0])
            std::memset(file->index[0].get(), 0, indexPrefix);
        file->rebuilding = true;
    }
    file->builtFrom = now;
    file->reading = true;
    if (!log && fd >= 0)
        ::close(fd);
}

SqliteReadOnlyFiles::Read::~Read()
{
    if (!held_)
        return;
    held_->file->reading = false;
    if (held_->hold == Hold::locked)
        lockByte(held_->file->lockFd, F_UNLCK);
    delete held_;
}

bool SqliteReadOnlyFiles::Read::whole()
{
    if (!held_)
        return true;
    File* file = held_->file;
    const std::string shm = file->path + "-shm";
    struct stat atPath{};
    const bool shmThere = ::stat(shm.c_str(), &atPath) == 0;
    if (held_->hold == Hold::noIndexFile && (shmThere || errno != ENOENT))
        return false;
    if (held_->hold == Hold::locked &&
        (!shmThere || atPath.st_dev != file->lockDevice || atPath.st_ino != file->lockInode))
        return false;
    if (const uint32_t frames = indexFrames(firstRegion(file)); frames > 0) {
        // The frames the read may have taken are still the log's: it was not started again.
        const File* log = logOf(held_->db);
        if (!log || log->fd < 0)
            return false;
        const LogState state = stateOf(log->fd);
        if (!state.sameFile(file->builtFrom) || state.size < static_cast<off_t>(logHeaderSize) ||
            std::memcmp(state.header.data() + logSaltOffset, file->index[0].get() + indexSalts, 8) != 0)
            return false;
    }
    if (file->rebuilding && indexInitialized(firstRegion(file)) && file->builtFrom.present) {
        auto keep = std::make_shared<BuiltIndex>();
        keep->device = file->builtFrom.device;
        keep->inode = file->builtFrom.inode;
        keep->regionSize = file->regionSize;
        for (const auto& region : file->index)
            keep->regions.emplace_back(region ? std::vector<unsigned char>(region.get(), region.get() + file->regionSize)
                                              : std::vector<unsigned char>());
        builtIndexes().keep(std::move(keep));
        file->rebuilding = false;
    }
    return true;
}

}  // namespace ostrel
