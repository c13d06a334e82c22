#pragma once

// The way SQLite reaches the files of a database it may only read.

struct sqlite3;

namespace ostrel {

// The file layer that SQLite is given for every database this system opens: files opened
// for reading only, never created, written, handed to another owner, deleted or mapped
// into memory, with the index of a write-ahead log kept in this process's private memory
// instead of in the shared chat.db-shm. Another program that shrinks or rewrites
// chat.db-shm, or copies files over the database while it is read, cannot take memory away
// from under a read, and nothing is made or changed beside the database: a log that is not
// there reads as an empty one. SQLite's own scratch files (sorts too large for its cache,
// temporary tables) hold rows of the database, so they are files of this process's memory
// that no path names, never files of the temporary folder.
//
// A private index is not kept up to date by the writer, so every read goes through `Read`,
// which takes, from before the index is looked at until after the read's last page, a
// reader's lock of chat.db-shm (read through its own descriptor, never mapped) as SQLite's
// own reader does when it cannot write chat.db-shm: slot 0 when the log is copied whole into
// the database file, which keeps every checkpoint from writing the file, and then the read
// takes nothing from the log, which the writer may start again under it; else the slot
// whose mark (the last frame a reader holding it may read) is the highest one at or short
// of the log's end, which keeps the log from being started again and checkpoints from
// copying past the mark. The choice stands once chat.db-shm says after the lock what it
// said before. Such a read is whole as it is made. After it, the file it locked must still
// be chat.db-shm and the log the one the mark is of. An index is kept from one read to the
// next only while neither the log nor the salts in chat.db-shm's own header changed: SQLite
// keeps its pages and schema while the index stays the same, and a log cut to nothing,
// written and copied in between two reads can look as it did.
//
// Where chat.db-shm is there but cannot be opened or locked (another user's and unreadable,
// or on a file system without locks), nothing keeps a checkpoint away, and the read is
// checked whole after its end instead: SQLite keeps no pages from an earlier read, an index
// is kept only while it holds for the log, and a read is whole only when it took from the
// database file no page that a frame written after its state holds (a checkpoint may have
// written it under the read, whole or half), the log is the same file, in the same pass
// over it (its salts), and the database file's header is as it was. Nothing of the
// database is written anywhere on the way.
class SqliteReadOnlyFiles {
public:
    // The name under which the layer is registered with SQLite, registering it on first use.
    static const char* vfsName();

    // One read on a connection opened through this layer, from before its first statement
    // to after its last. It takes the lock (waiting briefly while a writer holds it, and
    // throwing an SqliteError of SQLITE_BUSY when one keeps it longer), and it gives the
    // connection an index of the log as the log is now: the one it has when the log (and
    // chat.db-shm's salts) have not changed since that was built, else a copy of one built in this process from the same
    // log, else none, so that SQLite builds it from the log (once; the copy serves every
    // other connection). `sharing`, a connection in a read of its own on the same files,
    // lends its index instead, so that both reads see the same state.
    class Read {
    public:
        explicit Read(sqlite3* db, sqlite3* sharing = nullptr);
        ~Read();
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;

        // After the read's last statement: whether every page it took belongs to the state
        // the index stands for. False when the log was started again (or cut) over its
        // frames, when the file it took the lock on is no longer chat.db-shm, or when
        // chat.db-shm came into being during a read that had no file to lock: a writer that
        // came meanwhile may have checkpointed; and, for a read that could not take the
        // lock, when a commit during it holds a page it took from the database file (see
        // above).
        bool whole();
        // Whether the read holds every checkpoint off the database file: it holds reader 0's
        // lock, which a checkpoint takes for writing before it copies a frame into the file.
        // A change to the file under such a read is another program's.
        bool holdsCheckpointsOff() const;

    private:
        struct Held;
        // Gives the connection the index it reads with, as above.
        void adoptIndex(sqlite3* sharing);
        // Lets go of the lock and of what the read noted.
        void release();
        Held* held_ = nullptr;
    };
};

}  // namespace ostrel
