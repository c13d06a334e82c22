#pragma once

// The fixed lists of tables and columns that the schema check compares against.

#include "ostrelkit/messagesdb/MessagesTable.h"

#include <string_view>
#include <vector>

namespace ostrel {

// One table with a list of its columns, as written in the fixed schema lists and column
// groups (column names keep their spelling there, "attributedBody").
struct SchemaColumns {
    MessagesTable table;
    std::vector<std::string_view> columns;
};

}  // namespace ostrel
