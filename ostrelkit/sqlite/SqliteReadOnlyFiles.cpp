#include "ostrelkit/sqlite/SqliteReadOnlyFiles.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace ostrel {
namespace {

constexpr int temporaryKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL |
                               SQLITE_OPEN_SUBJOURNAL;

// One open file as SQLite sees it: our header, then the platform layer's own file.
struct File {
    sqlite3_file base;  // first, so that SQLite's pointer is ours
    // The platform's file, kept just after this header; none for a write-ahead log that
    // is not there, which reads as empty.
    sqlite3_file* real = nullptr;
    // SQLite's own temporary files only: everything else is read and never written.
    bool writable = false;
    // The index of the write-ahead log, in regions as SQLite asks for them. It lives and
    // dies with this connection; SQLite builds it afresh from the log at the first read.
    std::vector<std::unique_ptr<unsigned char[]>> index;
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

int fileClose(sqlite3_file* file)
{
    File* self = of(file);
    int rc = SQLITE_OK;
    if (self->real && self->real->pMethods)
        rc = self->real->pMethods->xClose(self->real);
    self->~File();
    file->pMethods = nullptr;
    return rc;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    File* self = of(file);
    if (!self->real) {
        std::memset(buffer, 0, static_cast<size_t>(amount));
        return SQLITE_IOERR_SHORT_READ;
    }
    return self->real->pMethods->xRead(self->real, buffer, amount, offset);
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    File* self = of(file);
    if (!self->writable)
        return SQLITE_READONLY;
    return self->real->pMethods->xWrite(self->real, buffer, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    File* self = of(file);
    if (!self->writable)
        return SQLITE_READONLY;
    return self->real->pMethods->xTruncate(self->real, size);
}

int fileSync(sqlite3_file* file, int flags)
{
    File* self = of(file);
    if (!self->writable)
        return SQLITE_OK;
    return self->real->pMethods->xSync(self->real, flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    File* self = of(file);
    if (!self->real) {
        *size = 0;
        return SQLITE_OK;
    }
    return self->real->pMethods->xFileSize(self->real, size);
}

// Shared locks are real, so a writer that keeps to SQLite's rules does not commit into a
// file with a rollback journal while it is read. A reader never asks for more.
int fileLock(sqlite3_file* file, int level)
{
    File* self = of(file);
    return self->real ? self->real->pMethods->xLock(self->real, level) : SQLITE_OK;
}

int fileUnlock(sqlite3_file* file, int level)
{
    File* self = of(file);
    return self->real ? self->real->pMethods->xUnlock(self->real, level) : SQLITE_OK;
}

int fileCheckReservedLock(sqlite3_file* file, int* reserved)
{
    File* self = of(file);
    if (!self->real) {
        *reserved = 0;
        return SQLITE_OK;
    }
    return self->real->pMethods->xCheckReservedLock(self->real, reserved);
}

int fileControl(sqlite3_file* file, int op, void* argument)
{
    File* self = of(file);
    if (!self->real)
        return SQLITE_NOTFOUND;
    // A size hint grows the file on disk.
    if (op == SQLITE_FCNTL_SIZE_HINT && !self->writable)
        return SQLITE_OK;
    return self->real->pMethods->xFileControl(self->real, op, argument);
}

int fileSectorSize(sqlite3_file* file)
{
    File* self = of(file);
    return self->real ? self->real->pMethods->xSectorSize(self->real) : 4096;
}

int fileDeviceCharacteristics(sqlite3_file* file)
{
    File* self = of(file);
    return self->real ? self->real->pMethods->xDeviceCharacteristics(self->real) : 0;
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
        *mapped = slot.get();
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        *mapped = nullptr;
        return SQLITE_NOMEM;
    }
}

// The index is this connection's alone: there is nobody to wait for.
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

bool absent(const char* name)
{
    return ::access(name, F_OK) != 0 && errno == ENOENT;
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* self = new (file) File{};
    file->pMethods = nullptr;
    sqlite3_file* real = realOf(self);
    const bool temporary = name == nullptr || (flags & temporaryKinds) != 0;
    int openFlags = flags;
    if (!temporary)
        openFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
                               SQLITE_OPEN_DELETEONCLOSE)) |
                    SQLITE_OPEN_READONLY;
    int opened = 0;
    int rc = platform()->xOpen(platform(), name, real, openFlags, &opened);
    if (rc == SQLITE_OK) {
        self->real = real;
    } else if ((flags & SQLITE_OPEN_WAL) != 0 && absent(name)) {
        // SQLite would make the log to read a database in write-ahead mode; without one
        // there is nothing to add to the database file.
        if (real->pMethods)
            real->pMethods->xClose(real);
        rc = SQLITE_OK;
        opened = openFlags;
    } else {
        self->~File();
        return rc;
    }
    self->writable = temporary;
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

}  // namespace

const char* SqliteReadOnlyFiles::vfsName() { return registered()->zName; }

}  // namespace ostrel
