/*
 * Rethrows the held error to sort it by type: a change counts if the writer made it, an SQLite
 * error if busy or locked; null and others give false.
 */
#include "app/model/WriterAtWork.h"

#include "ostrelkit/sqlite/SqliteError.h"

#include <sqlite3.h>

namespace ostrel {

bool keptOutByTheWriter(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SqliteChangedError& changed) {
        return changed.by() == SqliteChangedError::By::writer;
    } catch (const SqliteError& sqlite) {
        return sqlite.primaryCode() == SQLITE_BUSY || sqlite.primaryCode() == SQLITE_LOCKED;
    } catch (...) {
    }
    return false;
}

}  // namespace ostrel
