#include "ostrelkit/messagesdb/MessageRow.h"

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace ostrel {
namespace {

// Flags are stored as integers; any non-zero value is set.
bool flagAt(const SqliteRow& row, size_t index)
{
    const auto value = row.optionalIntegerAt(index);
    return value && *value != 0;
}

// The columns of `query` by how they are decoded.
constexpr int columnCount = 20;
static_assert(MessageRow::sortDateColumn == columnCount, "the sortable date follows the decoded columns");
constexpr int integerColumns[] = {0, 2, 3, 4, 8, 9, 13, 15, 16, 17};
constexpr int textColumns[] = {1, 5, 10, 11, 12, 19};
constexpr int blobColumns[] = {6, 7, 14, 18};

// Room for at least `size` values in a buffer that is reused row after row: a little more
// than asked, so that it settles at the size of the longer values instead of growing at
// every new longest one. Large values get just their size.
template <class Buffer>
void makeRoom(Buffer& buffer, size_t size)
{
    constexpr size_t smallest = 64, largestRounded = size_t{1} << 16;
    if (buffer.capacity() < size)
        buffer.reserve(size <= largestRounded ? std::bit_ceil(std::max(size, smallest)) : size);
}

// One row's columns, each looked up in the statement once, with their storage classes.
struct Columns {
    SqliteStatement::Column column[columnCount];
    int type[columnCount];

    explicit Columns(const SqliteStatement& statement)
        : column{statement.column(0),  statement.column(1),  statement.column(2),  statement.column(3),
                 statement.column(4),  statement.column(5),  statement.column(6),  statement.column(7),
                 statement.column(8),  statement.column(9),  statement.column(10), statement.column(11),
                 statement.column(12), statement.column(13), statement.column(14), statement.column(15),
                 statement.column(16), statement.column(17), statement.column(18), statement.column(19)}
    {
        for (int i = 0; i < columnCount; ++i)
            type[i] = column[i].type();
    }

    // Whether every column holds the storage class its reading takes as it is: integers
    // (the row id never NULL), texts and blobs. Any other value goes through SqliteRow's
    // conversions and errors.
    bool arePlain() const
    {
        if (type[0] != SQLITE_INTEGER)
            return false;
        const auto holds = [&](int index, int expected) { return type[index] == expected || type[index] == SQLITE_NULL; };
        for (const int index : integerColumns)
            if (!holds(index, SQLITE_INTEGER))
                return false;
        for (const int index : textColumns)
            if (!holds(index, SQLITE_TEXT))
                return false;
        for (const int index : blobColumns)
            if (!holds(index, SQLITE_BLOB))
                return false;
        return true;
    }

    std::optional<int64_t> integer(int index) const
    {
        if (type[index] == SQLITE_NULL)
            return std::nullopt;
        return column[index].integer();
    }

    bool flag(int index) const
    {
        const auto value = integer(index);
        return value && *value != 0;
    }

    void text(std::optional<std::string>& target, int index) const
    {
        if (type[index] == SQLITE_NULL) {
            target.reset();
            return;
        }
        const std::string_view text = column[index].text();
        if (!target)
            target.emplace();
        makeRoom(*target, text.size());
        target->assign(text);
    }

    void blob(std::optional<MessageRow::Bytes>& target, int index) const
    {
        if (type[index] == SQLITE_NULL) {
            target.reset();
            return;
        }
        const std::span<const uint8_t> bytes = column[index].blob();
        if (!target)
            target.emplace();
        makeRoom(*target, bytes.size());
        target->assign(bytes.begin(), bytes.end());
    }
};

}  // namespace

std::string MessageRow::placeholders(size_t count)
{
    std::string list;
    list.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            list += ',';
        list += '?';
    }
    return list;
}

namespace {

// The message statement without its order: the select list, then `extra` (more columns, or
// nothing), then the tables and the chat condition.
std::string messageRows(const SchemaSnapshot& schema, size_t chatCount, std::string_view extra)
{
    const auto ref = [&](std::string_view column) { return schema.ref(MessagesTable::message, column, "m"); };
    // The row id and the four columns the schema check requires are always present.
    std::string sql = "SELECT m.ROWID rid, m.guid, m.date, m.is_from_me, m.handle_id,\n       ";
    sql += ref("service") + " service, CAST(" + ref("text") + " AS BLOB) text,\n       ";
    sql += ref("attributedBody") + " attributedBody, " + ref("item_type") + " item_type,\n       ";
    sql += ref("associated_message_type") + " amt, " + ref("associated_message_guid") + " amg,\n       ";
    sql += ref("associated_message_emoji") + " ame,\n       " + ref("balloon_bundle_id") + " balloon_bundle_id,\n       ";
    sql += ref("date_retracted") + " date_retracted, " + ref("payload_data") + " payload_data,\n       ";
    sql += ref("error") + " error, " + ref("is_sent") + " is_sent,\n       ";
    sql += ref("schedule_type") + " schedule_type,\n       ";
    sql += ref("message_summary_info") + " msi,\n       ";
    sql += ref("expressive_send_style_id") + " effect";
    sql += extra;
    sql += "\nFROM chat_message_join cmj JOIN message m ON m.ROWID = cmj.message_id\nWHERE cmj.chat_id IN (";
    sql += MessageRow::placeholders(chatCount) + ")";
    return sql;
}

}  // namespace

std::string MessageRow::query(const SchemaSnapshot& schema, size_t chatCount)
{
    return messageRows(schema, chatCount, {}) + "\nORDER BY " + Extractor::sortableDate() + ", m.ROWID";
}

std::string MessageRow::unorderedQuery(const SchemaSnapshot& schema, size_t chatCount)
{
    return messageRows(schema, chatCount, ",\n       " + Extractor::sortableDate() + " sort_date");
}

std::string MessageRow::unorderedPartQuery(const SchemaSnapshot& schema, size_t chatCount)
{
    // On the join's own key (chat, message), so each chat's part is one range of its index.
    return unorderedQuery(schema, chatCount) + " AND cmj.message_id BETWEEN ? AND ?";
}

MessageRow::MessageRow(SqliteRow&& row)
    : rowid(row.integerAt(0)),
      guid(row.takeTextAt(1)),
      rawDate(row.optionalIntegerAt(2)),
      isFromMe(flagAt(row, 3)),
      handleID(row.optionalIntegerAt(4).value_or(0)),
      service(row.takeTextAt(5)),
      text(row.takeBlobAt(6)),
      attributedBody(row.takeBlobAt(7)),
      itemType(row.optionalIntegerAt(8).value_or(0)),
      associatedType(row.optionalIntegerAt(9).value_or(0)),
      associatedGUID(row.takeTextAt(10)),
      associatedEmoji(row.takeTextAt(11)),
      balloonBundleID(row.takeTextAt(12)),
      isRetracted(flagAt(row, 13)),
      payload(row.takeBlobAt(14)),
      hasError(flagAt(row, 15)),
      isSent(row.optionalIntegerAt(16)),
      scheduleType(row.optionalIntegerAt(17)),
      summaryInfo(row.takeBlobAt(18)),
      effect(row.takeTextAt(19))
{
}

void MessageRow::assign(const SqliteStatement& statement)
{
    if (statement.columnCount() < columnCount) {
        *this = MessageRow(statement.row());
        return;
    }
    const Columns read(statement);
    if (!read.arePlain()) {
        *this = MessageRow(statement.row());
        return;
    }
    rowid = *read.integer(0);
    read.text(guid, 1);
    rawDate = read.integer(2);
    isFromMe = read.flag(3);
    handleID = read.integer(4).value_or(0);
    read.text(service, 5);
    read.blob(text, 6);
    read.blob(attributedBody, 7);
    itemType = read.integer(8).value_or(0);
    associatedType = read.integer(9).value_or(0);
    read.text(associatedGUID, 10);
    read.text(associatedEmoji, 11);
    read.text(balloonBundleID, 12);
    isRetracted = read.flag(13);
    read.blob(payload, 14);
    hasError = read.flag(15);
    isSent = read.integer(16);
    scheduleType = read.integer(17);
    read.blob(summaryInfo, 18);
    read.text(effect, 19);
}

std::optional<Date> MessageRow::knownDate() const
{
    const auto date = ChatDatabase::storedDate(rawDate);
    if (!date)
        return std::nullopt;
    return Date{std::floor(date->unixSeconds)};
}

}  // namespace ostrel
