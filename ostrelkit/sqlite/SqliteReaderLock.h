#pragma once

// The reader's lock of chat.db-shm that a read holds, as SQLite's own readers hold it.

#include "ostrelkit/sqlite/SqliteReadOnlyFileLayer.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ostrel::readonlyfiles {

// What a read holds: a reader's lock; nothing, as there is no chat.db-shm and so no writer
// in write-ahead mode; or nothing, as chat.db-shm cannot be opened or locked (it is another
// user's and unreadable, not a regular file, or on a file system without locks), so that
// nothing keeps a checkpoint from writing into the database file under the read, and the
// read is checked after its end instead.
// (When chat.db-shm cannot be locked but the database is not in write-ahead mode, a stale
// chat.db-shm is left from before, and the read holds the database's own shared lock,
// which keeps every writer out as it is: `journalled`.)
enum class Hold { locked, noIndexFile, unlockable, journalled };

// chat.db-shm as a writer keeps it: the header of the log's index (kept twice), and the
// checkpoint's record: how far the log is copied into the database file, and the five
// readers' marks, each the last frame of the log that a reader holding its lock may read.
struct SharedIndex {
    // Both copies of the header alike, built, and their checksum right.
    bool valid = false;
    std::array<unsigned char, indexHeaderSize> header{};
    uint32_t lastFrame = 0;
    uint32_t copiedFrames = 0;
    std::array<uint32_t, 5> readMarks{};
    // The salts, which change whenever the log starts again.
    std::array<unsigned char, 8> salts() const;
};

// chat.db-shm read through `fd` (never mapped); nothing when it is shorter than the record.
std::optional<SharedIndex> sharedIndexOf(int fd);

// What a read took: the reader's lock of which slot, and what it promises.
struct ReaderLock {
    Hold hold = Hold::unlockable;
    // The slot of the reader's lock held, 0 to 4 (locked only).
    int slot = -1;
    // Slot 0 of a log copied whole into the database file: no checkpoint can write the file,
    // and the log may be started again under the read, which takes nothing from it.
    bool fileOnly = false;
    // Slots 1 to 4: while the slot's lock is held, the log is not started again, and no
    // checkpoint copies a frame past the mark the writer set for it. The salts of the log
    // the mark belongs to.
    std::array<unsigned char, 8> salts{};
    // chat.db-shm as it was when the lock was taken (locked only).
    std::optional<SharedIndex> index;
};

// Takes or drops (F_RDLCK, F_UNLCK) the reader's lock of `slot` through `fd`; whether it could.
bool lockSlot(int fd, int type, int slot);

// Takes the lock for a read of the database `db`, as SQLite's own reader chooses it: slot 0
// when the log is copied whole into the database file, else the slot whose mark is the
// highest one that does not pass the log's last frame; the choice made again until
// chat.db-shm says after the lock what it said before. It waits briefly while a writer holds
// the slot to move its mark or to copy frames, and throws an SqliteError of SQLITE_BUSY when
// one keeps it longer. `lender`, a connection of the same files in a read of its own, lends
// its slot, which its lock keeps as it was.
ReaderLock takeLock(File* db, const File* lender = nullptr);

// The database file's header: its change counter, page count and format among it.
using DatabaseHeader = std::array<unsigned char, 100>;

// The header as the file holds it now, read through the connection's own file; nothing when
// it cannot be read (a file shorter than a header reads as far as it goes, zeros after).
std::optional<DatabaseHeader> databaseHeaderOf(File* db);

// Whether the database file's header says it is in write-ahead mode (or cannot be read).
bool inLogMode(File* db);

// The mark of chat.db-shm as a read that took `lock` found it.
IndexFileMark indexFileMark(const ReaderLock& lock);

}  // namespace ostrel::readonlyfiles
