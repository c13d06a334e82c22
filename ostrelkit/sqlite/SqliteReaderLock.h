#pragma once

// The first reader's lock of chat.db-shm, which keeps every checkpoint away from a read.

#include "ostrelkit/sqlite/SqliteReadOnlyFileLayer.h"

namespace ostrel::readonlyfiles {

// What a read holds: the lock; nothing, as there is no chat.db-shm and so no writer in
// write-ahead mode; or nothing, as chat.db-shm cannot be opened or locked (it is another
// user's, not a regular file, or on a file system without locks), so that nothing keeps a
// checkpoint from writing into the database file under the read.
// (When chat.db-shm cannot be locked but the database is not in write-ahead mode, a stale
// chat.db-shm is left from before, and the read holds the database's own shared lock,
// which keeps every writer out as it is: `journalled`.)
enum class Hold { locked, noIndexFile, unlockable, journalled };

// Takes or drops (F_RDLCK, F_UNLCK) the first reader's lock through `fd`; whether it could.
bool lockByte(int fd, int type);

// Takes the lock for a read of the database `db`, waiting briefly while a checkpoint holds
// it and throwing an SqliteError of SQLITE_BUSY when one keeps it longer.
// Why the lock cannot be taken is left in `db->lockProblem`.
Hold takeLock(File* db);

// Whether the database file's header says it is in write-ahead mode (or cannot be read).
bool inLogMode(File* db);

// The mark of chat.db-shm as a read that holds `hold` finds it (read through the lock's
// own descriptor, never mapped).
IndexFileMark indexFileMark(const File* db, Hold hold);

}  // namespace ostrel::readonlyfiles
