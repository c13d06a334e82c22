/*
 * Prepares one SQL statement, binds its arguments, steps through the rows and hands out their
 * values, either copied into an SqliteRow or read in place through a Column. The order is
 * construct, bind, then step, with the rows read after each step that returned true. The column
 * names are fetched once and shared with the rows made from the statement. Failed calls to
 * prepare, bind or step throw an SqliteError that quotes the first line of the SQL. The connection
 * is only borrowed and must outlive the statement.
 */
#include "ostrelkit/sqlite/SqliteStatement.h"

#include "ostrelkit/sqlite/SqliteError.h"

#include <sqlite3.h>

namespace ostrel {
namespace {

// The first line of a statement is enough to say which one failed.
std::string shortSql(const std::string& sql)
{
    // "SELECT a", a line break and "FROM b" give "SELECT a …"; SQL of a single line is quoted
    // whole.
    const auto end = sql.find('\n');
    return end == std::string::npos ? sql : sql.substr(0, end) + " …";
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db), sql_(sql)
{
    // The length is passed along because a string_view need not end in a zero byte.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run for an object whose constructor throws, so the statement is
        // finalized here.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        throw SqliteError::fromConnection(db_, rc, "Reading the Messages database failed in `" + shortSql(sql_) + "`");
    }
    auto names = std::make_shared<std::vector<std::string>>();
    // SQL of only white space or comments prepares without an error to a null statement, which is
    // given no columns.
    const int count = statement_ ? sqlite3_column_count(statement_) : 0;
    for (int i = 0; i < count; ++i) {
        // SQLite returns a null name when memory runs out; an empty name in its place keeps the
        // later names at their positions.
        const char* name = sqlite3_column_name(statement_, i);
        names->emplace_back(name ? name : "");
    }
    names_ = std::move(names);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), statement_(other.statement_), sql_(std::move(other.sql_)), names_(std::move(other.names_))
{
    // Otherwise both objects would finalize the same statement. The names have moved away too, so
    // `row` and the column name methods must not be called on the old object.
    other.statement_ = nullptr;
}

// Must come before the first step, as SQLite refuses to bind to a statement that was stepped and
// not reset, and nothing here resets it.
void SqliteStatement::bind(const std::vector<SqliteArgument>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        // SQLite counts parameters from 1, the vector from 0.
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        // Text is bound with SQLITE_TRANSIENT, so SQLite makes its own copy and the arguments may
        // go once `bind` returns.
        if (const auto* integer = std::get_if<int64_t>(&arguments[i]))
            rc = sqlite3_bind_int64(statement_, index, *integer);
        else if (const auto* text = std::get_if<std::string>(&arguments[i]))
            rc = sqlite3_bind_text64(statement_, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            rc = sqlite3_bind_null(statement_, index);
        if (rc != SQLITE_OK)
            throw SqliteError::fromConnection(db_, rc, "Binding a value to `" + shortSql(sql_) + "` failed");
    }
}

bool SqliteStatement::step()
{
    if (!statement_)  // an empty statement (only white space or comments) has no rows
        return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    // Callers should stop at the first false: SQLite would run the statement from its start on
    // another step.
    if (rc == SQLITE_DONE)
        return false;
    throw SqliteError::fromConnection(db_, rc, "Reading the Messages database failed in `" + shortSql(sql_) + "`");
}

SqliteRow SqliteStatement::row() const
{
    std::vector<SqliteValue> values;
    const int count = static_cast<int>(names_->size());
    values.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The type is asked before the value is read, since a reading that converts the value
        // would leave its type undefined. Each case then reads the value in its own storage class.
        switch (sqlite3_column_type(statement_, i)) {
        case SQLITE_INTEGER:
            values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement_, i)));
            break;
        case SQLITE_FLOAT:
            values.emplace_back(sqlite3_column_double(statement_, i));
            break;
        case SQLITE_TEXT: {
            // The text is fetched before its size, so that the size counts the bytes of the UTF-8
            // form. Using the size also keeps text that has a zero byte inside.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
            values.emplace_back(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement_, i))));
            break;
        }
        case SQLITE_BLOB: {
            // SQLite gives a null pointer for a blob of no bytes; it becomes an empty blob, not a
            // NULL.
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, i));
            const auto size = static_cast<size_t>(sqlite3_column_bytes(statement_, i));
            values.emplace_back(bytes ? SqliteBlob(bytes, bytes + size) : SqliteBlob());
            break;
        }
        default:
            values.emplace_back(std::monostate());
        }
    }
    return SqliteRow(names_, std::move(values));
}

// Stricter than SqliteRow::optionalInteger: a REAL of 3.0 gives nothing here, where the row would
// give 3.
std::optional<int64_t> SqliteStatement::integerColumn(int index) const
{
    if (!statement_ || sqlite3_column_type(statement_, index) != SQLITE_INTEGER)
        return std::nullopt;
    return static_cast<int64_t>(sqlite3_column_int64(statement_, index));
}

SqliteStatement::Column SqliteStatement::column(int index) const
{
    // The value is unprotected: reading it is safe because a connection is used by one
    // thread at a time. The readings below are what sqlite3_column_type, _int64, _text,
    // _blob and _bytes give, each without looking the column up again.
    return Column(sqlite3_column_value(statement_, index));
}

int SqliteStatement::Column::type() const
{
    return sqlite3_value_type(value_);
}

int64_t SqliteStatement::Column::integer() const
{
    return static_cast<int64_t>(sqlite3_value_int64(value_));
}

// The view points into SQLite's memory and is empty for NULL as well as for empty text; `type`
// tells the two apart.
std::string_view SqliteStatement::Column::text() const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value_));
    const auto size = static_cast<size_t>(sqlite3_value_bytes(value_));
    return text ? std::string_view(text, size) : std::string_view();
}

std::span<const uint8_t> SqliteStatement::Column::blob() const
{
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_value_blob(value_));
    const auto size = static_cast<size_t>(sqlite3_value_bytes(value_));
    return bytes ? std::span<const uint8_t>(bytes, size) : std::span<const uint8_t>();
}

}  // namespace ostrel
