#pragma once

// One decoded row of the message query, from which a record is built.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/messagesdb/SchemaSnapshot.h"
#include "ostrelkit/sqlite/SqliteRow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class SqliteStatement;

// One decoded row of the message query: the reader's own image of a message row, from
// which a record is built. Columns the file lacks read as NULL.
struct MessageRow {
    using Bytes = std::vector<uint8_t>;

    MessageRow() = default;
    // Decodes one result row of `query` by position.
    explicit MessageRow(const SqliteRow& row) : MessageRow(SqliteRow(row)) {}
    // The same, moving texts and blobs out of the row.
    explicit MessageRow(SqliteRow&& row);

    // Decodes the statement's current row of `query` into this row, giving the values the
    // constructors give, but reusing this row's texts and blobs as buffers and copying
    // nothing else out of the statement. Columns after the query's are left alone.
    void assign(const SqliteStatement& statement);

    // The message statement for `chatCount` chats: one row per message of each chat, in
    // ascending sortable date, then row id. Takes the chat ids as positional arguments.
    static std::string query(const SchemaSnapshot& schema, size_t chatCount);
    // The same rows in no particular order (SQLite's choice), each with its sortable date
    // (Extractor::sortableDate) as one more column, `sortDateColumn`. Ordering them in
    // memory spares SQLite a sort that copies every row with its bodies.
    static std::string unorderedQuery(const SchemaSnapshot& schema, size_t chatCount);
    static constexpr int sortDateColumn = 20;
    // The unordered statement's rows of the messages whose row id lies between two more
    // positional arguments after the chat ids, both ends included. The message of a row is
    // one and the same in every chat, so parts split at row ids hold each message whole.
    static std::string unorderedPartQuery(const SchemaSnapshot& schema, size_t chatCount);
    // "?,?,?": the positional arguments of an IN list.
    static std::string placeholders(size_t count);

    int64_t rowid = 0;
    std::optional<std::string> guid;
    std::optional<int64_t> rawDate;
    bool isFromMe = false;        // NULL reads false
    int64_t handleID = 0;         // NULL reads 0
    std::optional<std::string> service;
    std::optional<Bytes> text;    // the text column as raw bytes
    std::optional<Bytes> attributedBody;
    int64_t itemType = 0;         // NULL reads 0
    int64_t associatedType = 0;   // NULL reads 0
    std::optional<std::string> associatedGUID;
    std::optional<std::string> associatedEmoji;
    std::optional<std::string> balloonBundleID;
    bool isRetracted = false;     // NULL reads false
    std::optional<Bytes> payload;
    bool hasError = false;        // NULL reads false
    std::optional<int64_t> isSent;
    std::optional<int64_t> scheduleType;
    std::optional<Bytes> summaryInfo;
    std::optional<std::string> effect;

    // The stored date under the stored-date rule, rounded down to a whole second.
    std::optional<Date> knownDate() const;
};

}  // namespace ostrel
