/*
 * Wraps a read-only SQLite connection and turns query results into values that tests can compare.
 * Each query method prepares, steps and finalizes its own statement, and SQL that does not prepare
 * throws with SQLite's message and the query text. textAt and blobAt read single columns from a
 * statement standing on a row, such as the one each passes to its callback.
 */
#pragma once

// Reading a generated database in tests: one value, one column, or every row as text.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::test {

// Owns the connection and closes it on destruction; copying is deleted because two owners would
// close the same handle.
class ReadOnlyDb {
public:
    explicit ReadOnlyDb(const std::filesystem::path& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite can hand back a handle even when opening fails, and the destructor does not
            // run for a constructor that throws, so it is closed here. Closing a null handle does
            // nothing.
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path.string());
        }
    }
    ~ReadOnlyDb() { sqlite3_close(db_); }
    ReadOnlyDb(const ReadOnlyDb&) = delete;
    ReadOnlyDb& operator=(const ReadOnlyDb&) = delete;

    // Every row, each as its columns' text joined with '|' (NULL as "∅").
    std::vector<std::string> rows(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
        std::vector<std::string> out;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i > 0)
                    row += '|';
                if (sqlite3_column_type(statement, i) == SQLITE_NULL) {
                    row += "\xE2\x88\x85";
                } else {
                    // Fetching the blob first converts a number to text, so the byte count read
                    // afterwards fits the converted value: a row of 1, NULL and hi becomes 1|∅|hi.
                    // The pointer is null for a zero-length blob, hence the fallback.
                    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
                    row.append(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, i)));
                }
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        // rc still holds the result of the last step, so the statement is already released when a
        // failed query throws.
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
        return out;
    }

    // Reads the first column of the first row; a query without rows gives 0, and so does NULL.
    int64_t integer(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
        int64_t value = 0;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    // Calls `visit` with each row's statement, for blobs and other columns that do not
    // survive the text form of `rows`.
    void each(const std::string& sql, const std::function<void(sqlite3_stmt*)>& visit) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
        int rc;
        // Column pointers are valid only until the next step, so visit must copy what it keeps and
        // must not finalize the statement.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            visit(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    }

    // The connection stays owned by this object; callers must not close it or use it after the
    // object is gone.
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// A column as text or bytes; nothing for NULL.
inline std::optional<std::string> textAt(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
    return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(row, column)));
}

inline std::optional<std::vector<uint8_t>> blobAt(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(row, column));
    // A zero-length blob gives an empty vector, distinct from the nullopt of NULL: the pointer is
    // null, but the range has length 0.
    return std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(row, column));
}

}  // namespace ostrel::test
