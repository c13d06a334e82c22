/*
 * Gives each table of the fixed list its name as a string literal, so the returned view stays
 * valid for the whole run.
 */
#include "ostrelkit/messagesdb/MessagesTable.h"

namespace ostrel {

std::string_view tableName(MessagesTable table)
{
    // Without a default label, compilers that check enum switches can warn when a new table has no
    // name.
    switch (table) {
    case MessagesTable::attachment: return "attachment";
    case MessagesTable::chat: return "chat";
    case MessagesTable::chatHandleJoin: return "chat_handle_join";
    case MessagesTable::chatLookup: return "chat_lookup";
    case MessagesTable::chatMessageJoin: return "chat_message_join";
    case MessagesTable::handle: return "handle";
    case MessagesTable::message: return "message";
    case MessagesTable::messageAttachmentJoin: return "message_attachment_join";
    }
    return "message";  // unreachable: the switch names every table
}

}  // namespace ostrel
