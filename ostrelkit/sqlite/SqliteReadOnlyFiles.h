#pragma once

// The way SQLite reaches the files of a database it may only read.

namespace ostrel {

// The file layer that SQLite is given for every database this system opens: the platform's
// own files, opened for reading only, never created, written, locked for writing, deleted
// or mapped into memory, with the index of a write-ahead log kept in this process's private
// memory instead of in the shared chat.db-shm. Another program that shrinks or rewrites
// chat.db-shm, or copies files over the database while it is read, cannot take memory away
// from under a read, and nothing is made beside the database: a log that is not there
// reads as an empty one. SQLite's own temporary files (sorts, large results) are made as
// usual in the temporary folder.
class SqliteReadOnlyFiles {
public:
    // The name under which the layer is registered with SQLite, registering it on first use.
    static const char* vfsName();
};

}  // namespace ostrel
