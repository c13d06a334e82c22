#pragma once

// Which file sits at the database's path and whether it still holds a whole database.

#include <cstdint>
#include <filesystem>

namespace ostrel {

// Which file sits at the database's path, and whether it still holds a whole database:
// what the application compares while it runs to notice the file being removed, replaced
// or overwritten under the connection it has open, which goes on reading the old file.
struct ChatDBFileMark {
    bool readable = false;  // a file is there (links followed) and could be opened for reading
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    // Begins as an SQLite database does and is at least as long as its header says; an
    // empty file counts as whole (SQLite reads it as an empty database).
    bool whole = false;
    // Begins as an SQLite database does (whole or not).
    bool databaseHeader = false;
    // A digest of the file's first 100 bytes and its last 4 KiB, where a copy written over
    // the file shows first: two marks that differ in any way show a file being written.
    uint64_t ends = 0;

    bool operator==(const ChatDBFileMark&) const = default;

    // Opens the file once and reads its first 100 bytes and its last 4 KiB; never throws.
    static ChatDBFileMark readAt(const std::filesystem::path& path);

    // Whether this file is no longer the database `before` marked: it cannot be read, it is
    // another file, it was whole and is not any more, or it is shorter than it was (a
    // database only grows while it is in use; a shorter one was copied over it).
    bool departsFrom(const ChatDBFileMark& before) const;

    // Whether it looks as a copy of a database looks until the copy ends: empty, or shorter
    // than its header says.
    bool partlyWritten() const { return readable && (size == 0 || (databaseHeader && !whole)); }
};

}  // namespace ostrel
