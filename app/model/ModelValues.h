#pragma once

// Small values the model holds for its views: a range of shown text, the Settings tab a
// view asks for, the output waiting on the sensitive-data warning, and the main window's
// place while Quick Copy borrows the model.

#include "ostrelkit/base/DateRange.h"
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

struct PendingExport {
    enum class Kind { exportFile, copy, download };
    Kind kind = Kind::copy;
    std::string format;  // exportFile: the format's raw value, which is also its extension
    bool operator==(const PendingExport&) const = default;
};

struct QuickCopyReturn {
    std::optional<std::string> id;
    DatePreset preset = DatePreset::all;
    std::optional<DateRange> customRange;
    bool operator==(const QuickCopyReturn&) const = default;
};

}  // namespace ostrel
