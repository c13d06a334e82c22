#include "ostrelkit/messagesdb/ChatDatabase.h"

#include "ostrelkit/messagesdb/ChatDatabaseReplacedError.h"

#include <sqlite3.h>

namespace ostrel {
namespace {

std::map<int64_t, std::string> rowsOf(SqliteConnection& db, std::string_view sql)
{
    std::map<int64_t, std::string> rows;
    db.forEachRow(sql, {}, [&](const SqliteRow& row) {
        rows.emplace(row.integer("row_id"), row.optionalText("value").value_or(std::string()));
    });
    return rows;
}

}  // namespace

ChatDatabase::Identity ChatDatabase::identityOf(SqliteConnection& db)
{
    Identity identity;
    identity.handles = rowsOf(db, "SELECT ROWID row_id, id value FROM handle");
    try {
        identity.chats = rowsOf(db, "SELECT ROWID row_id, guid value FROM chat");
    } catch (const SqliteError& error) {
        // A file without chat guids is told apart by the chats' kinds alone.
        if (error.primaryCode() != SQLITE_ERROR)
            throw;
        identity.chats = rowsOf(db, "SELECT ROWID row_id, style value FROM chat");
    }
    return identity;
}

bool ChatDatabase::Identity::continues(const Identity& before) const
{
    // Rows come and go (a message, a chat or a person deleted, new ones added); a row id
    // that stays names what it named, or the file is another database.
    const auto keeps = [](const std::map<int64_t, std::string>& now, const std::map<int64_t, std::string>& was) {
        for (const auto& [row, value] : was) {
            const auto found = now.find(row);
            if (found != now.end() && found->second != value)
                return false;
        }
        return true;
    };
    return keeps(chats, before.chats) && keeps(handles, before.handles);
}

void ChatDatabase::checkContinues(const std::filesystem::path& path, std::optional<Identity>& known,
                                  SqliteConnection& changed)
{
    Identity now;
    try {
        now = identityOf(changed);
    } catch (const SqliteError& failure) {
        // A file caught halfway through a copy is tried again; one whose tables are not
        // there any more is another database, unless there was nothing to compare with.
        if (isRetried(failure.primaryCode()) || !known)
            throw;
        throw ChatDatabaseReplacedError(path);
    }
    // A database whose rows could not be read when it was opened has nothing built on
    // them yet: the first rows read stand for it from then on.
    if (known && !now.continues(*known))
        throw ChatDatabaseReplacedError(path);
    known = std::move(now);
}

}  // namespace ostrel
