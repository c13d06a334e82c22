#pragma once

// Small values the model holds for its views: a range of shown text, the Settings tab a
// view asks for, the output waiting on the sensitive-data warning, and the main window's
// place while Quick Copy borrows the model.

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/documents/ExportFormat.h"
#include "ostrelkit/fit/DatePreset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct TextRange {
    int64_t location = 0;
    int64_t length = 0;
    bool operator==(const TextRange&) const = default;
};

enum class SettingsTab { general, transcript, sensitiveData, prompts };
std::string_view rawValue(SettingsTab tab);

// An output the main window asks for: a file export in one format, a copy or a download.
struct PendingExport {
    enum class Kind { exportFile, copy, download };
    Kind kind = Kind::copy;
    ExportFormat format = ExportFormat::txt;  // read only for exportFile

    static PendingExport exportFile(ExportFormat format) { return {Kind::exportFile, format}; }
    static PendingExport copy() { return {Kind::copy}; }
    static PendingExport download() { return {Kind::download}; }
    bool operator==(const PendingExport& other) const
    {
        return kind == other.kind && (kind != Kind::exportFile || format == other.format);
    }
};

// An output asked for before the payload was published, run once it is: the conversation it
// was asked for and whether the keyboard asked.
struct QueuedExport {
    PendingExport verb;
    std::optional<std::string> id;
    bool keyboard = false;
    bool operator==(const QueuedExport&) const = default;
};

struct QuickCopyReturn {
    std::optional<std::string> id;
    DatePreset preset = DatePreset::all;
    std::optional<DateRange> customRange;
    bool operator==(const QuickCopyReturn&) const = default;
};

}  // namespace ostrel
