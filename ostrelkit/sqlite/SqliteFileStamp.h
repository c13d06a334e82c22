#pragma once

// What the database file of a connection looks like at one moment.

#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;

namespace ostrel {

// What the database file of a connection looks like at one moment: which file is at the
// path, its size and modification time, its header and its last 4 KiB (read through the
// connection's own file) and whether a log is beside it. Two stamps tell what came between
// them: nothing; the program that writes the files writing pages into the database file in
// place, as its checkpoints copy the log there (the same file, in write-ahead mode with its
// log beside it both times, no shorter than it was, whatever its times say); or another
// file copied over it: another file at the path, the file cut shorter, emptied or with a
// header that is no database's, or any change at all to a database without a live log,
// which a reader's shared lock keeps its own writers from while it reads, and whose writers
// mark their commits in its header (a copy of another database of the same size may differ
// in its times alone).
struct SqliteFileStamp {
    bool present = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    std::string header;
    // A digest of its last 4 KiB.
    uint64_t tail = 0;
    bool logBeside = false;

    bool operator==(const SqliteFileStamp&) const = default;

    enum class Change { none, written, copied };
    // What came between `before` and this stamp.
    Change since(const SqliteFileStamp& before) const;

    // The file at `path` (links followed) and the header of the one `db` has open.
    static SqliteFileStamp of(const std::filesystem::path& path, sqlite3* db);
};

}  // namespace ostrel
