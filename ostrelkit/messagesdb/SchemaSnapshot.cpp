/*
 * Copies the column names of the requested tables out of the file once, then answers every later
 * question from that copy without touching the database. Loading and lookup both lower-case column
 * names, so the two must change together. A table that was not passed to the load looks just like
 * one the file lacks.
 */
#include "ostrelkit/messagesdb/SchemaSnapshot.h"

#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/base/Text.h"

#include <algorithm>

namespace ostrel {

const std::vector<MessagesTable>& SchemaSnapshot::allTables()
{
    static const std::vector<MessagesTable> all = [] {
        std::vector<MessagesTable> sorted{
            MessagesTable::attachment,      MessagesTable::chat,    MessagesTable::chatHandleJoin,
            MessagesTable::chatLookup,      MessagesTable::chatMessageJoin, MessagesTable::handle,
            MessagesTable::message,         MessagesTable::messageAttachmentJoin,
        };
        // Sorting by name keeps the order right even if a table is added to the list above out of
        // place.
        std::sort(sorted.begin(), sorted.end(),
                  [](MessagesTable a, MessagesTable b) { return tableName(a) < tableName(b); });
        return sorted;
    }();
    return all;
}

SchemaSnapshot SchemaSnapshot::load(SqliteConnection& db, std::span<const MessagesTable> tables)
{
    SchemaSnapshot snapshot;
    std::set<MessagesTable> seen;
    for (const MessagesTable table : tables) {
        if (!seen.insert(table).second)
            continue;
        const std::string name(tableName(table));
        // The name comes from the fixed table list; PRAGMA takes no bound parameters.
        std::set<std::string> columns;
        db.forEachRow("PRAGMA table_info(" + name + ")", {}, [&](const SqliteRow& row) {
            columns.insert(lowercased(row.text("name")));
        });
        // For an unknown table SQLite's table_info yields no rows rather than an error, so an
        // empty set means the table is missing.
        if (!columns.empty())
            snapshot.tables.emplace(name, std::move(columns));
    }
    return snapshot;
}

bool SchemaSnapshot::hasTable(MessagesTable table) const
{
    return tables.contains(std::string(tableName(table)));
}

bool SchemaSnapshot::hasColumn(MessagesTable table, std::string_view column) const
{
    const auto found = tables.find(std::string(tableName(table)));
    return found != tables.end() && found->second.contains(lowercased(column));
}

bool SchemaSnapshot::hasColumns(const SchemaColumns& group) const
{
    // An empty group passes, even when its table is missing.
    return std::all_of(group.columns.begin(), group.columns.end(),
                       [&](std::string_view column) { return hasColumn(group.table, column); });
}

std::string SchemaSnapshot::ref(MessagesTable table, std::string_view column, std::string_view alias) const
{
    if (!hasColumn(table, column))
        return "NULL";
    // The caller's spelling is kept, since SQLite ignores case in column names: "guid" with alias
    // "m" gives "m.guid".
    return std::string(alias) + "." + std::string(column);
}

}  // namespace ostrel
