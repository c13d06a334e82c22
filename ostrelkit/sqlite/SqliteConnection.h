#pragma once

// One read-only SQLite connection.

#include "ostrelkit/sqlite/SqliteStatement.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct sqlite3;

namespace ostrel {

// One read-only SQLite connection, closed when the value goes. It is the database handle
// that a read block receives; it is not safe for use from two threads at once (the queue
// that owns it serializes every use).
class SqliteConnection {
public:
    // How long a statement waits for a lock that another program holds on the file before
    // it fails with SQLITE_BUSY.
    static constexpr int lockWaitMilliseconds = 1000;

    // Opens the file read-only through SqliteReadOnlyFiles, waiting up to
    // `lockWaitMilliseconds` for a file another program holds locked, and runs a first statement so that a file that is not a database
    // fails here, not later. `sharing`: a connection to the same file whose read is under
    // way, whose state of the files this one reads (see `companion`).
    static SqliteConnection openReadOnly(const std::filesystem::path& path, const SqliteConnection* sharing = nullptr);

    ~SqliteConnection();
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&&) = delete;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqliteStatement prepare(std::string_view sql, const std::vector<SqliteArgument>& arguments = {});
    // Runs a statement to its end, ignoring rows.
    void execute(std::string_view sql);

    // The first column of the first row; nothing when there is no row or it is NULL.
    std::optional<int64_t> fetchInteger(std::string_view sql, const std::vector<SqliteArgument>& arguments = {});
    std::optional<SqliteRow> fetchOne(std::string_view sql, const std::vector<SqliteArgument>& arguments = {});
    std::vector<SqliteRow> fetchAll(std::string_view sql, const std::vector<SqliteArgument>& arguments = {});

    // A row cursor: calls `body` with each row in turn, never holding more than one.
    template <class Body>
    void forEachRow(std::string_view sql, const std::vector<SqliteArgument>& arguments, Body&& body)
    {
        SqliteStatement statement = prepare(sql, arguments);
        while (statement.step())
            body(statement.row());
    }

    sqlite3* handle() const { return db_; }
    bool inTransaction() const;

    // Another read-only connection to this one's file, opened as `openReadOnly` opens it,
    // for one part of a read that runs on another thread: the `index`-th, opened on first
    // use and kept, and closed, with this one. Its transactions are its own. Throws
    // SqliteError when the file cannot be opened again (a database in memory has no file).
    SqliteConnection& companion(size_t index);
    // How many companions are open.
    size_t companionCount() const { return companions_.size(); }
    // For a companion, the connection it belongs to: a read that starts on a companion while
    // that connection's read is under way reads the same state of the files.
    const SqliteConnection* sharing() const { return sharing_; }

    // How many times the queue that owns this connection found the files changed and
    // opened them again before this connection: 0 for the first. A connection sees only
    // the state its files had when it was opened.
    uint64_t reopenings() const { return reopenings_; }
    void setReopenings(uint64_t count) { reopenings_ = count; }

private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    const SqliteConnection* sharing_ = nullptr;
    uint64_t reopenings_ = 0;
    std::vector<std::unique_ptr<SqliteConnection>> companions_;
};

}  // namespace ostrel
