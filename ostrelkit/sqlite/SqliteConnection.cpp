#include "ostrelkit/sqlite/SqliteConnection.h"

#include "ostrelkit/sqlite/SqliteError.h"
#include "ostrelkit/sqlite/SqliteQueue.h"
#include "ostrelkit/sqlite/SqliteReadOnlyFiles.h"

#include <sqlite3.h>

namespace ostrel {
namespace {

// By default SQLite counts every allocation in process-wide figures, under one lock that
// every connection takes for every allocation. The list's load, the date bounds, the
// search index and the exports each read on a connection of their own, on threads of
// their own, so they all queue on that lock and share its counters' cache line; nothing
// here reads the figures. The setting holds only when it comes before SQLite starts, so
// it is made as the program loads, before anything in it can open a database.
[[maybe_unused]] const int allocationFiguresOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

}  // namespace

SqliteConnection SqliteConnection::openReadOnly(const std::filesystem::path& path, const SqliteConnection* sharing)
{
    sqlite3* db = nullptr;
    const std::string context = "Cannot open the Messages database at " + path.string();
    // SQLITE_OPEN_NOMUTEX: the owning queue's mutex already serializes every call.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                   SqliteReadOnlyFiles::vfsName());
    if (rc != SQLITE_OK) {
        SqliteError error = SqliteError::fromConnection(db, rc, context);
        sqlite3_close(db);
        throw error;
    }
    sqlite3_extended_result_codes(db, 1);
    // A file locked for a moment (a writer folding its log in as it closes, or committing
    // without a log) is waited for, as SQLite's own readers wait, up to a bound.
    sqlite3_busy_timeout(db, lockWaitMilliseconds);
    // Closing the last connection to a file in write-ahead mode would otherwise try to
    // fold the log into the database and remove it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    SqliteConnection connection(db);
    connection.sharing_ = sharing;
    // SQLite opens lazily: a directory, a text file or a damaged header shows only when
    // the first page is read. Reading the schema here turns that into an open failure. It
    // is a read like any other, with the files held still; one that another program tore
    // (a failure that may be its doing) is made again.
    for (int attempt = 1;; ++attempt) {
        SqliteReadOnlyFiles::Read files(db, sharing ? sharing->handle() : nullptr);
        sqlite3_stmt* probe = nullptr;
        int probeRc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
        if (probeRc == SQLITE_OK) {
            probeRc = sqlite3_step(probe);
            if (probeRc == SQLITE_ROW || probeRc == SQLITE_DONE)
                probeRc = SQLITE_OK;
        }
        std::optional<SqliteError> error;
        if (probeRc != SQLITE_OK)
            error.emplace(SqliteError::fromConnection(db, probeRc, context));
        sqlite3_finalize(probe);
        if (probeRc == SQLITE_OK && files.whole())
            return connection;
        if (probeRc == SQLITE_OK) {
            // It read pages the program that writes the files wrote over: what it found
            // says nothing.
            if (attempt == 3)
                throw SqliteQueue::writtenUnderTheRead(path);
            continue;
        }
        if (files.whole() || attempt == 3)
            throw *error;
    }
}

SqliteConnection::~SqliteConnection()
{
    companions_.clear();
    if (db_)
        sqlite3_close_v2(db_);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : db_(other.db_),
      sharing_(other.sharing_),
      reopenings_(other.reopenings_),
      companions_(std::move(other.companions_))
{
    other.db_ = nullptr;
    // The companions belong to this value now.
    for (const auto& companion : companions_)
        companion->sharing_ = this;
}

SqliteConnection& SqliteConnection::companion(size_t index)
{
    while (companions_.size() <= index) {
        const char* file = sqlite3_db_filename(db_, "main");
        if (!file || !*file)
            throw SqliteError(SQLITE_CANTOPEN, "The database has no file to open again.");
        companions_.push_back(std::make_unique<SqliteConnection>(openReadOnly(file, this)));
    }
    return *companions_[index];
}

bool SqliteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(db_) == 0;
}

SqliteStatement SqliteConnection::prepare(std::string_view sql, const std::vector<SqliteArgument>& arguments)
{
    SqliteStatement statement(db_, sql);
    statement.bind(arguments);
    return statement;
}

void SqliteConnection::execute(std::string_view sql)
{
    SqliteStatement statement(db_, sql);
    while (statement.step()) {
    }
}

std::optional<int64_t> SqliteConnection::fetchInteger(std::string_view sql, const std::vector<SqliteArgument>& arguments)
{
    SqliteStatement statement = prepare(sql, arguments);
    if (!statement.step())
        return std::nullopt;
    const SqliteRow row = statement.row();
    if (row.size() == 0 || std::holds_alternative<std::monostate>(row.value(0)))
        return std::nullopt;
    return row.optionalInteger(statement.columnNames().front());
}

std::optional<SqliteRow> SqliteConnection::fetchOne(std::string_view sql, const std::vector<SqliteArgument>& arguments)
{
    SqliteStatement statement = prepare(sql, arguments);
    if (!statement.step())
        return std::nullopt;
    return statement.row();
}

std::vector<SqliteRow> SqliteConnection::fetchAll(std::string_view sql, const std::vector<SqliteArgument>& arguments)
{
    SqliteStatement statement = prepare(sql, arguments);
    std::vector<SqliteRow> rows;
    while (statement.step())
        rows.push_back(statement.row());
    return rows;
}

}  // namespace ostrel
