#pragma once

// The tables and columns that the open file really has.

#include "ostrelkit/messagesdb/MessagesTable.h"
#include "ostrelkit/messagesdb/SchemaColumns.h"

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class SqliteConnection;

// The columns that the open file really has, table by table, both names lower-cased. A
// table that does not exist (or reports no columns) has no entry.
struct SchemaSnapshot {
    std::map<std::string, std::set<std::string>> tables;

    // Every table of the required and optional lists, in ascending name order.
    static const std::vector<MessagesTable>& allTables();

    // Reads the columns of the given tables on a running read.
    static SchemaSnapshot load(SqliteConnection& db, std::span<const MessagesTable> tables);

    bool hasTable(MessagesTable table) const;
    // Letter case does not matter; a column of a missing table is missing.
    bool hasColumn(MessagesTable table, std::string_view column) const;
    // The group check: the table has every column of the group.
    bool hasColumns(const SchemaColumns& group) const;

    // How a statement names an optional column: "alias.column" when the file has it,
    // else the literal NULL, so that no statement fails for a missing optional column.
    std::string ref(MessagesTable table, std::string_view column, std::string_view alias) const;

    bool operator==(const SchemaSnapshot&) const = default;
};

}  // namespace ostrel
