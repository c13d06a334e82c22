#pragma once

// One result row, copied out of its statement and read by column name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel {

using SqliteBlob = std::vector<uint8_t>;
using SqliteValue = std::variant<std::monostate, int64_t, double, std::string, SqliteBlob>;

// One result row, copied out of its statement, read by column name (the first column of
// that name, as SQL result names are not unique). A value of another storage class than
// asked for is converted the way SQLite converts it where that loses nothing (a number
// read as text gives its decimal form, a blob read as text its bytes, text read as a blob
// its bytes); text or a blob read as an integer is an error, never a silent 0.
class SqliteRow {
public:
    SqliteRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<SqliteValue> values);

    std::optional<int64_t> optionalInteger(std::string_view column) const;
    int64_t integer(std::string_view column) const;
    std::optional<std::string> optionalText(std::string_view column) const;
    std::string text(std::string_view column) const;
    std::optional<SqliteBlob> optionalBlob(std::string_view column) const;
    SqliteBlob blob(std::string_view column) const;
    bool isNull(std::string_view column) const;

    // The same readings by position, for statements decoded column by column in a fixed
    // order; errors name the column by its result name.
    std::optional<int64_t> optionalIntegerAt(size_t index) const;
    int64_t integerAt(size_t index) const;
    std::optional<std::string> optionalTextAt(size_t index) const;
    std::optional<SqliteBlob> optionalBlobAt(size_t index) const;
    // The same, moving a stored text or blob out of the row instead of copying it (the
    // row keeps an empty value of the same kind there).
    std::optional<std::string> takeTextAt(size_t index);
    std::optional<SqliteBlob> takeBlobAt(size_t index);

    const SqliteValue& value(std::string_view column) const;
    const SqliteValue& value(size_t index) const { return values_.at(index); }
    size_t size() const { return values_.size(); }

private:
    size_t indexOf(std::string_view column) const;
    std::string_view nameAt(size_t index) const;

    std::shared_ptr<const std::vector<std::string>> names_;
    std::vector<SqliteValue> values_;
};

}  // namespace ostrel
