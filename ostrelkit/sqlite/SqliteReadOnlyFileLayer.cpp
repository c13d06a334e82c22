// The file layer SQLite is given: files opened for reading only, the log's index kept private.

#include "ostrelkit/sqlite/SqliteReadOnlyFileLayer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

namespace ostrel::readonlyfiles {
namespace {

constexpr int temporaryKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL |
                               SQLITE_OPEN_SUBJOURNAL;

}  // namespace

sqlite3_vfs* platform()
{
    static sqlite3_vfs* const found = sqlite3_vfs_find(nullptr);
    return found;
}

namespace {

File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

sqlite3_file* realOf(File* file)
{
    // Just past the header, which keeps the alignment SQLite gives its own files.
    static_assert(sizeof(File) % 8 == 0);
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + sizeof(File));
}

}  // namespace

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

uint64_t digestOf(const void* bytes, size_t size)
{
    // Eight bytes at a time, each word mixed in by multiplication and rotation.
    const auto* at = static_cast<const unsigned char*>(bytes);
    uint64_t digest = 0x9e3779b97f4a7c15u ^ size;
    const auto mix = [&](uint64_t word) {
        digest ^= word * 0xff51afd7ed558ccdu;
        digest = ((digest << 29) | (digest >> 35)) * 0xc4ceb9fe1a85ec53u;
    };
    size_t done = 0;
    for (; done + 8 <= size; done += 8) {
        uint64_t word;
        std::memcpy(&word, at + done, sizeof word);
        mix(word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, at + done, size - done);
    mix(tail);
    return digest;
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

namespace {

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

std::atomic<ReadOfTheFile> readWatch{nullptr};

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    File* self = of(file);
    const int rc = self->real->pMethods->xRead(self->real, buffer, amount, offset);
    if (const ReadOfTheFile watch = readWatch.load(std::memory_order_relaxed))
        watch(self->path, offset, buffer, amount);
    // A short read gives zeros past the file's end, and they are what the read took.
    if (self->notingReads && (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)) {
        try {
            self->readsOfTheFile.push_back({offset, amount});
        } catch (const std::bad_alloc&) {
            return SQLITE_NOMEM;
        }
    }
    return rc;
}

int fileWrite(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int fileTruncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int fileSync(sqlite3_file*, int) { return SQLITE_OK; }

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
    if (op == SQLITE_FCNTL_SIZE_HINT)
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

// The files this layer opens itself answer alike but for writing: a companion is only read,
// a scratch file is SQLite's own to write.
constexpr sqlite3_io_methods ownFileMethods(int (*write)(sqlite3_file*, const void*, int, sqlite3_int64),
                                            int (*truncate)(sqlite3_file*, sqlite3_int64))
{
    return {
        1,
        fileClose,
        companionRead,
        write,
        truncate,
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
}

const sqlite3_io_methods companionMethods = ownFileMethods(companionWrite, companionTruncate);

// ---- SQLite's own scratch files: sorts too large for its cache, temporary tables ----
//
// They hold rows of the database, so they live in this process's memory, in a file no path
// names: nothing of them outlives the process however it ends, and no other user can reach
// them through the temporary folder.

int scratchWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    File* self = of(file);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    for (size_t written = 0; written < static_cast<size_t>(amount);) {
        const ssize_t n = ::pwrite(self->fd, bytes + written, static_cast<size_t>(amount) - written,
                                   static_cast<off_t>(offset) + static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == ENOSPC || errno == ENOMEM ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        written += static_cast<size_t>(n);
    }
    return SQLITE_OK;
}

int scratchTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return ::ftruncate(of(file)->fd, static_cast<off_t>(size)) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

const sqlite3_io_methods scratchMethods = ownFileMethods(scratchWrite, scratchTruncate);

}  // namespace

void watchReadsOfTheFile(ReadOfTheFile watch) { readWatch.store(watch); }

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

namespace {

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
    if (temporary) {
        self->kind = Kind::temporary;
        do {
            self->fd = ::memfd_create("ostrel-sqlite-scratch", MFD_CLOEXEC);
        } while (self->fd < 0 && errno == EINTR);
        if (self->fd < 0) {
            self->~File();
            return errno == ENOMEM || errno == EMFILE || errno == ENFILE ? SQLITE_NOMEM : SQLITE_CANTOPEN;
        }
        if (outFlags)
            *outFlags = flags;
        file->pMethods = &scratchMethods;
        return SQLITE_OK;
    }
    sqlite3_file* real = realOf(self);
    const int openFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
                                     SQLITE_OPEN_DELETEONCLOSE)) |
                          SQLITE_OPEN_READONLY;
    int opened = 0;
    const int rc = platform()->xOpen(platform(), name, real, openFlags, &opened);
    if (rc != SQLITE_OK) {
        self->~File();
        return rc;
    }
    self->real = real;
    self->kind = Kind::database;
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

}  // namespace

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

}  // namespace ostrel::readonlyfiles
