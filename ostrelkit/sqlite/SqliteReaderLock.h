#pragma once

// The first reader's lock of chat.db-shm, which keeps every checkpoint away from a read.

#include "ostrelkit/sqlite/SqliteReadOnlyFileLayer.h"

namespace ostrel::readonlyfiles {

enum class Hold { locked, noIndexFile, unlockable };

// Takes or drops (F_RDLCK, F_UNLCK) the first reader's lock through `fd`; whether it could.
bool lockByte(int fd, int type);

// Takes the lock for a read of the database `db`, waiting briefly while a checkpoint holds
// it and throwing an SqliteError of SQLITE_BUSY when one keeps it longer.
Hold takeLock(File* db);

}  // namespace ostrel::readonlyfiles
