#pragma once

// The file formats one conversation can be saved as; a format's raw value is also the
// extension of its files.

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

enum class ExportFormat { txt, jsonl, pdf, csv, xlsx, docx };

inline constexpr std::array<ExportFormat, 6> allExportFormats{ExportFormat::txt,  ExportFormat::jsonl,
                                                              ExportFormat::pdf,  ExportFormat::csv,
                                                              ExportFormat::xlsx, ExportFormat::docx};

// "txt", "jsonl", "pdf", "csv", "xlsx", "docx": the extension without its dot.
std::string_view rawValue(ExportFormat format);
// The format whose raw value is `text`, exactly; nothing for any other text.
std::optional<ExportFormat> exportFormat(std::string_view text);

}  // namespace ostrel
