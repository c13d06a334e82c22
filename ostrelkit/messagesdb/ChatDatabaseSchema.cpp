/*
 * Says which tables and columns of the Messages database the reading code needs and which it can
 * do without, and compares an open database with those lists. schemaProblems and
 * missingOptionalColumns load a snapshot of the listed tables inside read, then walk their list
 * through addProblems, so problems come out in list order. preflight turns a non-empty result of
 * the first into an UnsupportedSchemaError, while missing optional columns are just reported.
 */
#include "ostrelkit/messagesdb/ChatDatabase.h"

#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"

namespace ostrel {

using enum MessagesTable;

// The body columns text and attributedBody are not here: addProblems asks for every column listed,
// and one of those two is enough.
const std::vector<SchemaColumns> ChatDatabase::requiredSchema = {
    {handle, {"id"}},
    {chat, {"style"}},
    {chatHandleJoin, {"chat_id", "handle_id"}},
    {chatMessageJoin, {"chat_id", "message_id"}},
    {message, {"guid", "date", "is_from_me", "handle_id"}},
};

const std::vector<std::string_view> ChatDatabase::requiredBodyColumns = {"text", "attributedBody"};

// text and attributedBody stand here too, so that missingOptionalColumns names the absent one when
// the other lets the database through preflight.
const std::vector<SchemaColumns> ChatDatabase::optionalSchema = {
    {chat, {"guid", "chat_identifier", "service_name", "display_name", "group_id"}},
    {handle, {"person_centric_id"}},
    {message,
     {"service", "text", "attributedBody", "item_type", "associated_message_type", "associated_message_guid",
      "associated_message_emoji", "balloon_bundle_id", "date_retracted", "payload_data", "group_action_type",
      "group_title", "other_handle", "error", "is_sent", "schedule_type", "destination_caller_id",
      "message_summary_info", "expressive_send_style_id"}},
    {messageAttachmentJoin, {"message_id", "attachment_id"}},
    {attachment, {"mime_type", "uti", "transfer_name", "is_sticker", "emoji_image_short_description", "guid"}},
    {chatLookup, {"chat", "identifier"}},
};

const SchemaColumns ChatDatabase::systemEventColumns = {message,
                                                        {"item_type", "group_action_type", "group_title", "other_handle"}};
const SchemaColumns ChatDatabase::attachmentLinkColumns = {messageAttachmentJoin, {"message_id", "attachment_id"}};
const SchemaColumns ChatDatabase::personLinkColumns = {handle, {"person_centric_id"}};
const SchemaColumns ChatDatabase::chatLinkColumns = {chatLookup, {"chat", "identifier"}};

namespace {

std::vector<MessagesTable> tablesOf(const std::vector<SchemaColumns>& schema)
{
    std::vector<MessagesTable> tables;
    for (const auto& entry : schema)
        tables.push_back(entry.table);
    return tables;
}

// One problem for a missing table, else one per missing column in list order.
void addProblems(const SchemaSnapshot& snapshot, const SchemaColumns& entry, std::vector<SchemaProblem>& problems)
{
    const std::string table(tableName(entry.table));
    if (!snapshot.hasTable(entry.table)) {
        problems.push_back({table, std::nullopt});
        return;
    }
    for (const std::string_view column : entry.columns)
        if (!snapshot.hasColumn(entry.table, column))
            problems.push_back({table, std::string(column)});
}

}  // namespace

SchemaSnapshot ChatDatabase::schemaSnapshot()
{
    return read([](SqliteConnection& db) { return SchemaSnapshot::load(db, SchemaSnapshot::allTables()); });
}

// All problems travel in the one error, not just the first one found.
void ChatDatabase::preflight()
{
    auto problems = schemaProblems();
    if (!problems.empty())
        throw UnsupportedSchemaError(std::move(problems));
}

std::vector<SchemaProblem> ChatDatabase::schemaProblems()
{
    const auto tables = tablesOf(requiredSchema);
    return read([&](SqliteConnection& db) {
        const SchemaSnapshot snapshot = SchemaSnapshot::load(db, tables);
        std::vector<SchemaProblem> problems;
        for (const auto& entry : requiredSchema)
            addProblems(snapshot, entry, problems);
        // Either body column is enough; with neither, both are named, after all others.
        if (snapshot.hasTable(message) && !snapshot.hasColumn(message, requiredBodyColumns[0]) &&
            !snapshot.hasColumn(message, requiredBodyColumns[1])) {
            // A missing message table already has its own problem from the loop, hence the
            // hasTable test. A table with text alone adds nothing here; one with neither column
            // adds two problems.
            for (const std::string_view column : requiredBodyColumns)
                problems.push_back({"message", std::string(column)});
        }
        return problems;
    });
}

// Here a missing table or column is a result to return, not an UnsupportedSchemaError; an empty
// list means every optional column is there.
std::vector<SchemaProblem> ChatDatabase::missingOptionalColumns()
{
    const auto tables = tablesOf(optionalSchema);
    return read([&](SqliteConnection& db) {
        const SchemaSnapshot snapshot = SchemaSnapshot::load(db, tables);
        std::vector<SchemaProblem> problems;
        for (const auto& entry : optionalSchema)
            addProblems(snapshot, entry, problems);
        return problems;
    });
}

bool ChatDatabase::hasColumns(const std::vector<std::string_view>& columns, MessagesTable table)
{
    const std::vector<MessagesTable> tables{table};
    return read([&](SqliteConnection& db) {
        // An empty list asks for nothing, so it holds even when the table is absent. No snapshot
        // is loaded for it, though read still runs.
        if (columns.empty())
            return true;
        return SchemaSnapshot::load(db, tables).hasColumns(SchemaColumns{table, columns});
    });
}

}  // namespace ostrel
