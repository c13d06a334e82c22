#pragma once

// Table rows as an Excel workbook: a SpreadsheetML package of seven fixed-shape parts with
// one sheet "Messages", a bold header row that stays in view, and every cell a shared
// string.

#include "ostrelkit/documents/DocumentBytes.h"
#include "ostrelkit/documents/TabularExport.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrel::XLSXRenderer {

// The most data rows a sheet holds under its header row.
inline constexpr size_t maximumRows = 1'048'575;
// The most UTF-16 units Excel accepts in a cell; a longer text is cut at a character
// boundary and ends with "…".
inline constexpr size_t cellLimit = 32'767;

// The package's bytes, or why it cannot be written (too many rows, or beyond what the ZIP
// format holds).
DocumentBytes render(std::span<const TabularExport::Row> rows);

// Why a sheet of this many data rows cannot be written; nothing when it can.
std::optional<std::string> rowLimitProblem(size_t rowCount);

// The letters of a zero-based column: 0 is "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA".
std::string columnName(size_t index);

// The text a cell shows: what XML allows of `text`, cut to `cellLimit` UTF-16 units with
// "…" when it is longer. A text that fits is returned as it is.
std::string cellText(std::string_view text);

}  // namespace ostrel::XLSXRenderer
