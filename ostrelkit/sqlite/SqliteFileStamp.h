#pragma once

// What the database file of a connection looks like at one moment.

#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;

namespace ostrel {

// What the database file of a connection looks like at one moment: its size, its
// modification time and its header, read through the connection's own file. Programs that
// keep to SQLite's rules never change the file under a read (a reader's locks keep
// commits with a rollback journal and checkpoints of a write-ahead log away), so two stamps
// of one read that differ show another program writing over the file, as a copy does.
// Between reads they differ after a checkpoint too, which is harmless.
struct SqliteFileStamp {
    bool present = false;
    int64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    std::string header;

    bool operator==(const SqliteFileStamp&) const = default;

    // The file at `path` (links followed) and the header of the one `db` has open.
    static SqliteFileStamp of(const std::filesystem::path& path, sqlite3* db);
};

}  // namespace ostrel
