#pragma once

// The first reader's lock of chat.db-shm, which keeps every checkpoint away from a read.

#include "ostrelkit/sqlite/SqliteReadOnlyFileLayer.h"

#include <array>
#include <optional>

namespace ostrel::readonlyfiles {

// What a read holds: the lock; nothing, as there is no chat.db-shm and so no writer in
// write-ahead mode; or nothing, as chat.db-shm cannot be opened or locked (it is another
// user's, not a regular file, or on a file system without locks), so that nothing keeps a
// checkpoint from writing into the database file under the read, and the read is checked
// after its end instead.
// (When chat.db-shm cannot be locked but the database is not in write-ahead mode, a stale
// chat.db-shm is left from before, and the read holds the database's own shared lock,
// which keeps every writer out as it is: `journalled`.)
enum class Hold { locked, noIndexFile, unlockable, journalled };

// Takes or drops (F_RDLCK, F_UNLCK) the first reader's lock through `fd`; whether it could.
bool lockByte(int fd, int type);

// Takes the lock for a read of the database `db`, waiting briefly while a checkpoint holds
// it and throwing an SqliteError of SQLITE_BUSY when one keeps it longer.
Hold takeLock(File* db);

// The database file's header: its change counter, page count and format among it.
using DatabaseHeader = std::array<unsigned char, 100>;

// The header as the file holds it now, read through the connection's own file; nothing when
// it cannot be read (a file shorter than a header reads as far as it goes, zeros after).
std::optional<DatabaseHeader> databaseHeaderOf(File* db);

// Whether the database file's header says it is in write-ahead mode (or cannot be read).
bool inLogMode(File* db);

// The mark of chat.db-shm as a read that holds `hold` finds it (read through the lock's
// own descriptor, never mapped).
IndexFileMark indexFileMark(const File* db, Hold hold);

}  // namespace ostrel::readonlyfiles
