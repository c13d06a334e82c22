#pragma once

// Table rows as comma-separated text for spreadsheets: RFC 4180 quoting, CR LF line ends,
// an optional UTF-8 byte-order mark, and an apostrophe in front of any field that a
// spreadsheet would otherwise read as a formula.

#include "ostrelkit/documents/DocumentBytes.h"
#include "ostrelkit/documents/TabularExport.h"

#include <span>
#include <string_view>

namespace ostrel::CSVRenderer {

// EF BB BF.
inline constexpr std::string_view bom{"\xEF\xBB\xBF"};

// The header line "Date,Time,Speaker,Message,Reactions,Has Attachment" and one line per
// row. Both callers ask for the byte-order mark. Never fails.
DocumentBytes render(std::span<const TabularExport::Row> rows, bool includeBOM);

}  // namespace ostrel::CSVRenderer
