#pragma once

// The tables of the Messages database that the reader knows.

#include <optional>
#include <string_view>

namespace ostrel {

// The tables of the Messages database that the reader knows. Statements name tables only
// through this list, never with a name read from the file.
enum class MessagesTable {
    attachment,
    chat,
    chatHandleJoin,
    chatLookup,
    chatMessageJoin,
    handle,
    message,
    messageAttachmentJoin,
};

// The table's name in the file, in lower case ("chat_handle_join").
std::string_view tableName(MessagesTable table);

}  // namespace ostrel
