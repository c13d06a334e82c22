#pragma once

// A prepared SQLite statement with its bound values and stepped rows.

#include "ostrelkit/sqlite/SqliteRow.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace ostrel {

// A value bound to a positional "?" parameter.
using SqliteArgument = std::variant<std::nullptr_t, int64_t, std::string>;

// One prepared statement, finalized when the value goes. Stepping gives one row at a time.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds the arguments to the parameters 1, 2, … in order.
    void bind(const std::vector<SqliteArgument>& arguments);

    // Moves to the next row; false once the rows are done.
    bool step();
    // The current row (after `step` returned true).
    SqliteRow row() const;
    // One column of the current row as an integer, without copying the rest of the row;
    // nothing when it is NULL or not stored as an integer.
    std::optional<int64_t> integerColumn(int index) const;

    // One column of the current row, read in place for decoders that copy only what they
    // keep. Valid until the next step; the connection's thread only.
    class Column {
    public:
        // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL (sqlite3.h).
        int type() const;
        // The stored integer of an SQLITE_INTEGER column.
        int64_t integer() const;
        // The UTF-8 text of an SQLITE_TEXT column, and the bytes of an SQLITE_BLOB one.
        std::string_view text() const;
        std::span<const uint8_t> blob() const;

    private:
        friend class SqliteStatement;
        explicit Column(sqlite3_value* value) : value_(value) {}
        sqlite3_value* value_;
    };
    Column column(int index) const;
    int columnCount() const { return static_cast<int>(names_->size()); }

    const std::vector<std::string>& columnNames() const { return *names_; }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    std::string sql_;
    std::shared_ptr<const std::vector<std::string>> names_;
};

}  // namespace ostrel
