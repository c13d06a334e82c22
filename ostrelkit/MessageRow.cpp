/*
 * Builds the message query and unpacks each result row into a MessageRow. The two halves are tied
 * together by column position alone, so the select list and the constructor must change together.
 * Columns that may differ between databases are named through the schema, and the dates are
 * interpreted by ChatDatabase.
 */
#include "ostrelkit/MessageRow.h"

#include "ostrelkit/ChatDatabase.h"
#include "ostrelkit/Extractor.h"

#include <cmath>

namespace ostrel {
namespace {

// Flags are stored as integers; any non-zero value is set.
bool flagAt(const SqliteRow& row, size_t index)
{
    // A column without a value counts as not set.
    const auto value = row.optionalIntegerAt(index);
    return value && *value != 0;
}

}  // namespace

// A count of 3 gives "?,?,?", one parameter for each chat id bound by the caller. The values
// themselves never enter the SQL text.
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

// The join gives a message once for each listed chat it belongs to, and extract drops the repeats.
// The row id breaks ties between equal dates, which keeps the order stable from run to run.
std::string MessageRow::query(const SchemaSnapshot& schema, size_t chatCount)
{
    const auto ref = [&](std::string_view column) { return schema.ref(MessagesTable::message, column, "m"); };
    // The row id and the four columns the schema check requires are always present.
    std::string sql = "SELECT m.ROWID rid, m.guid, m.date, m.is_from_me, m.handle_id,\n       ";
    // The cast delivers the text as raw bytes, so buildRecord can check and repair the UTF-8
    // itself.
    sql += ref("service") + " service, CAST(" + ref("text") + " AS BLOB) text,\n       ";
    sql += ref("attributedBody") + " attributedBody, " + ref("item_type") + " item_type,\n       ";
    sql += ref("associated_message_type") + " amt, " + ref("associated_message_guid") + " amg,\n       ";
    sql += ref("associated_message_emoji") + " ame,\n       " + ref("balloon_bundle_id") + " balloon_bundle_id,\n       ";
    sql += ref("date_retracted") + " date_retracted, " + ref("payload_data") + " payload_data,\n       ";
    sql += ref("error") + " error, " + ref("is_sent") + " is_sent,\n       ";
    sql += ref("schedule_type") + " schedule_type,\n       ";
    sql += ref("message_summary_info") + " msi,\n       ";
    sql += ref("expressive_send_style_id") +
           " effect\nFROM chat_message_join cmj JOIN message m ON m.ROWID = cmj.message_id\nWHERE cmj.chat_id IN (";
    sql += placeholders(chatCount) + ")\nORDER BY " + Extractor::sortableDate() + ", m.ROWID";
    return sql;
}

// Indexes 0 to 19 follow the select list in query. Missing handle, item type and associated type
// read as 0, which makes the row an ordinary message from no known handle, while date, isSent and
// scheduleType stay empty. The retraction date serves only as a flag: any non-zero value means
// retracted.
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

// Fractions are floored to whole seconds, so 978307200.9 becomes 978307200; a date that storedDate
// refuses stays empty.
std::optional<Date> MessageRow::knownDate() const
{
    const auto date = ChatDatabase::storedDate(rawDate);
    if (!date)
        return std::nullopt;
    return Date{std::floor(date->unixSeconds)};
}

}  // namespace ostrel
