#pragma once

// The error for a failure that SQLite reports.

#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;

namespace ostrel {

// An error reported by SQLite, with the extended result code it carried. The primary
// code (its low 8 bits) is what the retry rule looks at.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int extendedCode, const std::string& sentence);

    // The error of the last call on `db`, described as "<context>: <SQLite's message>".
    static SqliteError fromConnection(sqlite3* db, int resultCode, const std::string& context);

    int extendedCode() const { return extendedCode_; }
    int primaryCode() const { return extendedCode_ & 0xff; }

    // Whether the files themselves are damaged (malformed pages, or no database at all),
    // which reading them again does not mend.
    bool damagedFiles() const;

    // How the files of a Messages database come to be damaged and how to put them right:
    // the middle of a sentence ("This happens …"), which the error's own sentence and the
    // application's notices say alike.
    static constexpr std::string_view damagedFilesHelp =
        "when a copy stops part way or chat.db is copied without its chat.db-wal and chat.db-shm: copy the three "
        "files again together, from the same place (and remove the old chat.db-wal and chat.db-shm if the copy "
        "has none)";

private:
    int extendedCode_;
};

// A read refused because the files changed under it, of SQLITE_BUSY_SNAPSHOT: by the program
// that writes them going on writing, which a moment later lets a read through, or by
// another file being copied over them, which lasts until the copy has finished.
class SqliteChangedError : public SqliteError {
public:
    enum class By { writer, copy };
    SqliteChangedError(By by, const std::string& sentence);
    By by() const { return by_; }

private:
    By by_;
};

}  // namespace ostrel
