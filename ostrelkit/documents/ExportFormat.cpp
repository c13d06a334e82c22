/*
 * Maps each file format to its extension text and back, the way back by trying each format's text
 * in turn.
 */
#include "ostrelkit/documents/ExportFormat.h"

namespace ostrel {

std::string_view rawValue(ExportFormat format)
{
    switch (format) {
    case ExportFormat::txt: return "txt";
    case ExportFormat::jsonl: return "jsonl";
    case ExportFormat::pdf: return "pdf";
    case ExportFormat::csv: return "csv";
    case ExportFormat::xlsx: return "xlsx";
    case ExportFormat::docx: return "docx";
    }
    // Reached only by a value outside the enumerators.
    return "txt";
}

std::optional<ExportFormat> exportFormat(std::string_view text)
{
    // The comparison is exact, so "PDF" and ".pdf" find nothing.
    for (const ExportFormat format : allExportFormats)
        if (rawValue(format) == text)
            return format;
    return std::nullopt;
}

}  // namespace ostrel
