#include "ostrelkit/extraction/Extractor.h"

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/messagesdb/SchemaSnapshot.h"
#include "ostrelkit/sqlite/SqliteConnection.h"

#include <unordered_set>

namespace ostrel {

const std::string& Extractor::sortableDate()
{
    // Nanosecond dates stay; the undated band between the largest seconds value and the
    // smallest nanoseconds value sorts as 0; seconds (and zero or negative values) are
    // scaled to nanoseconds. NULL stays NULL and sorts first.
    static const std::string expression = "CASE WHEN m.date >= 1000000000000 THEN m.date WHEN m.date > " +
                                          std::to_string(9223372036LL) + " THEN 0" +
                                          " ELSE m.date * 1000000000 END";
    return expression;
}

std::string Extractor::attachmentQuery(const SchemaSnapshot& schema, size_t chatCount, bool messageRange)
{
    const auto ref = [&](std::string_view column) { return schema.ref(MessagesTable::attachment, column, "at"); };
    std::string sql = "SELECT maj.ROWID majid, maj.message_id mid,\n       ";
    sql += ref("mime_type") + " mime_type,\n       " + ref("uti") + " uti,\n       ";
    sql += ref("transfer_name") + " transfer_name,\n       " + ref("is_sticker") + " is_sticker,\n       ";
    sql += ref("emoji_image_short_description") + " genmoji,\n       " + ref("guid");
    sql += " aguid\nFROM chat_message_join cmj\nJOIN message_attachment_join maj ON maj.message_id = cmj.message_id\n"
           "JOIN attachment at ON at.ROWID = maj.attachment_id\nWHERE cmj.chat_id IN (";
    sql += MessageRow::placeholders(chatCount) + ")";
    if (messageRange)
        sql += " AND cmj.message_id BETWEEN ? AND ?";
    sql += "\nORDER BY maj.message_id, maj.ROWID";
    return sql;
}

Extractor::Attachments Extractor::loadAttachments(SqliteConnection& db, const std::vector<int64_t>& chatIDs,
                                                  const SchemaSnapshot& schema,
                                                  std::optional<std::pair<int64_t, int64_t>> messages)
{
    Attachments byMessage;
    if (chatIDs.empty())
        return byMessage;
    // Without the link table or the attachment table every message simply has none.
    if (!schema.hasColumns(ChatDatabase::attachmentLinkColumns) || !schema.hasTable(MessagesTable::attachment))
        return byMessage;

    std::vector<SqliteArgument> arguments(chatIDs.begin(), chatIDs.end());
    if (messages) {
        arguments.emplace_back(messages->first);
        arguments.emplace_back(messages->second);
    }
    SqliteStatement statement = db.prepare(attachmentQuery(schema, chatIDs.size(), messages.has_value()), arguments);
    std::unordered_set<int64_t> seen;
    while (statement.step()) {
        // A message in several of the chats repeats its attachments once per chat; the
        // join row id recognises a repeat before any text is read.
        if (const auto joinID = statement.integerColumn(0); joinID && !seen.insert(*joinID).second)
            continue;
        const SqliteRow row = statement.row();
        seen.insert(row.integer("majid"));
        const auto sticker = row.optionalInteger("is_sticker");
        AttachmentInfo info{row.optionalText("mime_type"), row.optionalText("uti"), row.optionalText("transfer_name"),
                            sticker && *sticker != 0, row.optionalText("genmoji"), row.optionalText("aguid")};
        byMessage[row.integer("mid")].push_back(std::move(info));
    }
    return byMessage;
}

}  // namespace ostrel
