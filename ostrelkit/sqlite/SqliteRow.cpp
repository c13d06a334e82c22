/*
 * Reads one result row's values as whole numbers, text or blobs. The readers by name find the
 * position through indexOf and hand over to the readers by position, which hold the conversion
 * rules, so both kinds convert alike. The readers without "optional" in their name wrap those with
 * it and turn NULL into an error. A missing column name throws SQLITE_RANGE and a value of an
 * unfit kind SQLITE_MISMATCH, while a position past the end throws std::out_of_range from the
 * vector's at().
 */
#include "ostrelkit/sqlite/SqliteRow.h"

#include "ostrelkit/sqlite/SqliteError.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace ostrel {
namespace {

// Never returns, which is why the value-returning readers can end in a call to it without a return
// statement.
[[noreturn]] void mismatch(std::string_view column, std::string_view problem)
{
    throw SqliteError(SQLITE_MISMATCH, "Column \"" + std::string(column) + "\" " + std::string(problem) + ".");
}

[[noreturn]] void required(std::string_view column)
{
    mismatch(column, "is NULL where a value is required");
}

std::string realText(double value)
{
    // SQLite's own text form of a REAL.
    char buffer[40];
    // The "!" of SQLite's own format keeps a digit after the decimal point, so 2.0 gives "2.0" and
    // not "2", and stays distinct from the INTEGER 2.
    sqlite3_snprintf(static_cast<int>(sizeof buffer), buffer, "%!.15g", value);
    return buffer;
}

}  // namespace

SqliteRow::SqliteRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<SqliteValue> values)
    : names_(std::move(names)), values_(std::move(values))
{
}

// The search stops at the shorter of the two lists, so the index it returns is valid in both;
// `value` relies on this when it indexes without a check.
size_t SqliteRow::indexOf(std::string_view column) const
{
    for (size_t i = 0; i < names_->size() && i < values_.size(); ++i)
        if ((*names_)[i] == column)
            return i;
    throw SqliteError(SQLITE_RANGE, "The query has no column named \"" + std::string(column) + "\".");
}

// Serves error messages, so an index without a name gives "?" instead of a second error.
std::string_view SqliteRow::nameAt(size_t index) const
{
    return index < names_->size() ? std::string_view((*names_)[index]) : std::string_view("?");
}

const SqliteValue& SqliteRow::value(std::string_view column) const
{
    return values_[indexOf(column)];
}

bool SqliteRow::isNull(std::string_view column) const
{
    return std::holds_alternative<std::monostate>(value(column));
}

std::optional<int64_t> SqliteRow::optionalInteger(std::string_view column) const
{
    return optionalIntegerAt(indexOf(column));
}

std::optional<int64_t> SqliteRow::optionalIntegerAt(size_t index) const
{
    const SqliteValue& v = values_.at(index);
    const std::string_view column = nameAt(index);
    if (std::holds_alternative<std::monostate>(v))
        return std::nullopt;
    if (const auto* integer = std::get_if<int64_t>(&v))
        return *integer;
    // 3.0 reads as 3, while 3.5, an infinity or 1e300 ends in the error. The range is tested
    // before the cast, as casting a double that does not fit is undefined. The upper bound is
    // exclusive because 2^63 is a double but one more than the largest int64_t; -2^63 fits
    // exactly.
    if (const auto* real = std::get_if<double>(&v)) {
        // Only a REAL that is exactly a whole number in range reads as an integer.
        if (std::isfinite(*real) && std::trunc(*real) == *real && *real >= -9223372036854775808.0 &&
            *real < 9223372036854775808.0)
            return static_cast<int64_t>(*real);
        mismatch(column, "holds a fractional number where a whole number was expected");
    }
    // NULL, integers and REALs are dealt with above, so only text or a blob gets here.
    mismatch(column, std::holds_alternative<std::string>(v) ? "holds text where a whole number was expected"
                                                            : "holds a blob where a whole number was expected");
}

int64_t SqliteRow::integer(std::string_view column) const
{
    return integerAt(indexOf(column));
}

int64_t SqliteRow::integerAt(size_t index) const
{
    if (const auto v = optionalIntegerAt(index))
        return *v;
    required(nameAt(index));
}

std::optional<std::string> SqliteRow::optionalText(std::string_view column) const
{
    return optionalTextAt(indexOf(column));
}

std::optional<std::string> SqliteRow::optionalTextAt(size_t index) const
{
    const SqliteValue& v = values_.at(index);
    if (std::holds_alternative<std::monostate>(v))
        return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&v))
        return *text;
    if (const auto* integer = std::get_if<int64_t>(&v))
        return std::to_string(*integer);
    if (const auto* real = std::get_if<double>(&v))
        return realText(*real);
    // A blob is the one kind left, so std::get cannot throw. Its bytes are taken as they are,
    // without a check that they are valid UTF-8.
    const auto& bytes = std::get<SqliteBlob>(v);
    return std::string(bytes.begin(), bytes.end());
}

std::string SqliteRow::text(std::string_view column) const
{
    if (auto v = optionalText(column))
        return std::move(*v);
    required(column);
}

std::optional<SqliteBlob> SqliteRow::optionalBlob(std::string_view column) const
{
    return optionalBlobAt(indexOf(column));
}

std::optional<SqliteBlob> SqliteRow::optionalBlobAt(size_t index) const
{
    const SqliteValue& v = values_.at(index);
    if (std::holds_alternative<std::monostate>(v))
        return std::nullopt;
    if (const auto* bytes = std::get_if<SqliteBlob>(&v))
        return *bytes;
    // The value is neither NULL nor a blob here, so optionalTextAt has a result to dereference.
    // The integer 12 becomes the two bytes of "12".
    const std::string text = *optionalTextAt(index);
    return SqliteBlob(text.begin(), text.end());
}

// Only stored text is moved out; a number or a blob is converted into a new string and stays in
// the row. The column still counts as text afterwards, so a second take does not report NULL.
std::optional<std::string> SqliteRow::takeTextAt(size_t index)
{
    if (auto* text = std::get_if<std::string>(&values_.at(index)))
        return std::move(*text);
    return optionalTextAt(index);
}

std::optional<SqliteBlob> SqliteRow::takeBlobAt(size_t index)
{
    if (auto* bytes = std::get_if<SqliteBlob>(&values_.at(index)))
        return std::move(*bytes);
    return optionalBlobAt(index);
}

SqliteBlob SqliteRow::blob(std::string_view column) const
{
    if (auto v = optionalBlob(column))
        return std::move(*v);
    required(column);
}

}  // namespace ostrel
