#include "ostrelkit/sqlite/SqliteError.h"

#include <sqlite3.h>

#include <cstring>

namespace ostrel {

namespace {

bool isDamage(int primaryCode)
{
    return primaryCode == SQLITE_CORRUPT || primaryCode == SQLITE_NOTADB;
}

}  // namespace

SqliteError::SqliteError(int extendedCode, const std::string& sentence)
    : std::runtime_error(sentence), extendedCode_(extendedCode)
{
}

bool SqliteError::damagedFiles() const
{
    return isDamage(primaryCode());
}

SqliteChangedError::SqliteChangedError(By by, const std::string& sentence)
    : SqliteError(SQLITE_BUSY_SNAPSHOT, sentence), by_(by)
{
}

SqliteError SqliteError::fromConnection(sqlite3* db, int resultCode, const std::string& context)
{
    // Some failures (out of memory) come before a handle exists; the code then stands alone.
    const int code = db ? sqlite3_extended_errcode(db) : resultCode;
    const int extended = (code & 0xff) == (resultCode & 0xff) ? code : resultCode;
    const std::string general = sqlite3_errstr(extended);
    std::string detail = db ? sqlite3_errmsg(db) : general;
    // For a file that cannot be opened or read, SQLite's own message says only that; the
    // operating system's reason (no such file, permission denied, a folder) is what helps.
    if (db && ((extended & 0xff) == SQLITE_CANTOPEN || (extended & 0xff) == SQLITE_IOERR)) {
        if (const int system = sqlite3_system_errno(db); system != 0)
            detail += std::string(": ") + std::strerror(system);
    }
    if (detail != general && detail.find(general) == std::string::npos)
        detail += " [" + general + "]";
    // Locked after the connection's wait (see SqliteConnection): another program holds the
    // file, which is what the user can act on.
    if (extended == SQLITE_BUSY || extended == SQLITE_LOCKED)
        detail = "another program, such as the one that writes it, kept it locked for longer than Ostrel waits (" +
                 detail + "); try again in a moment";
    // Malformed pages, or a file that holds no database at all, stay so however often they are
    // read. The usual causes: a copy cut short, or chat.db laid over the chat.db-wal of another
    // copy, whose changes SQLite then applies to pages they were not made for.
    const std::string remedy = isDamage(extended & 0xff)
                                   ? " The files are damaged, as " + std::string(damagedFilesHelp) + "."
                                   : std::string();
    return SqliteError(extended,
                       context + ": " + detail + " (SQLite error " + std::to_string(extended & 0xff) +
                           (extended > 0xff ? ", extended " + std::to_string(extended) : std::string()) + ")." +
                           remedy);
}

}  // namespace ostrel
