#pragma once

// What the files of an open database look like at one moment.

#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;

namespace ostrel {

// What the database file of a connection and its write-ahead log look like at one moment:
// which files are at their paths, their sizes and times, and their headers. Two stamps
// tell whether the files changed between them, and whether the change can have mixed two
// states into one read.
struct SqliteFileStamp {
    struct Part {
        bool present = false;
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modified = 0;  // nanoseconds
        int64_t changed = 0;   // nanoseconds, set by the system on every change
        std::string header;    // read through the connection's own descriptor
        bool operator==(const Part&) const = default;
    };
    Part database;
    Part log;

    bool operator==(const SqliteFileStamp&) const = default;

    // The files at `path` (links followed) and beside it now; with `db`, a connection to
    // that path, also their headers. Headers are read only through descriptors the
    // connection already holds, so that no lock this process holds on the files is dropped
    // by closing another descriptor.
    static SqliteFileStamp of(const std::filesystem::path& path, sqlite3* db = nullptr);

    // The same files, of the same sizes and times, whatever their headers.
    bool sameFiles(const SqliteFileStamp& other) const;

    // Whether a read that began at `before` and ended at this stamp may have seen parts of
    // two states: the database file changed in any way, or the log was removed, replaced,
    // rewritten from its start or cut. A log that only grew, or was made, leaves the frames
    // the read used as they were, and the read kept to them.
    bool tornSince(const SqliteFileStamp& before) const;
};

}  // namespace ostrel
