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
// which follows the protocol SQLite itself gives a reader that cannot use the shared index:
// from before the index is looked at until after the read's last page, it holds the first
// reader's lock of chat.db-shm (read through its own descriptor, never mapped), which keeps
// any checkpoint from copying frames of the log into the database file; and after the read
// it compares the log's header with the one the index was built from, which shows a log
// that was started again over the frames the read may have taken. An index is kept from
// one read to the next only while neither the log nor the salts in chat.db-shm's own
// header changed: SQLite keeps its pages and schema while the index stays the same, and a
// log cut to nothing, written and copied in between two reads can look as it did.
//
// Where chat.db-shm is there but cannot be opened or locked (another user's, or on a file
// system without locks), nothing keeps a checkpoint away, and the read is checked whole
// after its end instead: SQLite keeps no pages from an earlier read, an index is kept only
// while it holds for the log, and a read is whole only when nothing it took from the
// database file can be the work of a checkpoint of frames written after its state (each
// read of the file is noted with a digest of its bytes and compared with those frames), the
// log is the same file and was not started again, and the database file's header is as it
// was. Nothing of the database is written anywhere on the way.
class SqliteReadOnlyFiles {
public:
    // The name under which the layer is registered with SQLite, registering it on first use.
    static const char* vfsName();

    // One read on a connection opened through this layer, from before its first statement
    // to after its last. It takes the lock (waiting briefly while a checkpoint copies frames,
    // and throwing an SqliteError of SQLITE_BUSY when one keeps it longer), and it gives the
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
        // lock, when anything was committed during it (see above).
        bool whole();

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
