#pragma once

// A private copy of a database and its write-ahead log that holds one committed state.

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace ostrel {

// A private copy of a database file and its write-ahead log, for reading a database whose
// chat.db-shm cannot be locked (another user's, or on a file system without locks): the
// copy is read instead, and nothing another program does can write into it under a read.
//
// The two files are copied so that they stand for one state: the database first, then the
// log, and the log's header is the same after both as before. A writer only adds frames
// to its log until it starts it again (which rewrites the header), and a checkpoint only
// copies frames that are already in the log into the database file, so every page a
// checkpoint wrote into the database while it was copied is in the copied log, which SQLite
// reads over it. Without a log to read over it, the database's copy is compared with the
// file once more. The copy lives in a folder of this user's alone (0700, files 0600) under
// the temporary folder and is removed with the value.
class SqlitePrivateCopy {
public:
    // What the files at a database's path are now: each file, its size and its header.
    struct Mark {
        struct FileMark {
            bool present = false;
            dev_t device = 0;
            ino_t inode = 0;
            off_t size = 0;
            std::array<unsigned char, 100> header{};
            bool operator==(const FileMark&) const = default;
        };
        FileMark database;
        FileMark log;
        bool operator==(const Mark&) const = default;
    };
    static Mark markOf(const std::filesystem::path& database);

    // Copies the database at `database` and its log. `whyUnguarded` says why the files
    // themselves cannot be read (the lock's problem), for the error's sentence. Throws an
    // SqliteError: of SQLITE_BUSY when the files changed during every attempt, of
    // SQLITE_CANTOPEN when no copy can be made (no room, a file that cannot be read).
    static std::unique_ptr<SqlitePrivateCopy> take(const std::filesystem::path& database,
                                                   const std::string& whyUnguarded);

    ~SqlitePrivateCopy();
    SqlitePrivateCopy(const SqlitePrivateCopy&) = delete;
    SqlitePrivateCopy& operator=(const SqlitePrivateCopy&) = delete;

    // The copy of the database file, with its log beside it.
    const std::filesystem::path& database() const { return copy_; }

    // Whether the files at the path still hold the state the copy holds: the same files,
    // and neither written since.
    bool current() const;

private:
    SqlitePrivateCopy(std::filesystem::path source, std::filesystem::path folder, Mark mark);

    std::filesystem::path source_;
    std::filesystem::path folder_;
    std::filesystem::path copy_;
    Mark mark_;
};

}  // namespace ostrel
