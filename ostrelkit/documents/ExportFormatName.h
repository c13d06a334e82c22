#pragma once

// The title of an export format in menus: the action bar's export menu and File ▸ Export As
// name the formats the same way.

#include "ostrelkit/documents/ExportFormat.h"

#include <string_view>

namespace ostrel {

// "Text file (.txt)", "JSON Lines (.jsonl)", "PDF", "CSV", "Excel (.xlsx)", "Word (.docx)".
constexpr std::string_view menuName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::txt: return "Text file (.txt)";
    case ExportFormat::jsonl: return "JSON Lines (.jsonl)";
    case ExportFormat::pdf: return "PDF";
    case ExportFormat::csv: return "CSV";
    case ExportFormat::xlsx: return "Excel (.xlsx)";
    case ExportFormat::docx: return "Word (.docx)";
    }
    return "Text file (.txt)";
}

}  // namespace ostrel
