#pragma once

// Which form of the transcript the page shows, as the view setting stores it.

#include <optional>
#include <string_view>

namespace ostrel {

enum class TranscriptMode { reading, raw };

inline constexpr std::string_view transcriptModeKey = "page.transcriptMode";
inline constexpr std::string_view showInspectorKey = "page.showInspector";

constexpr std::string_view rawValue(TranscriptMode mode)
{
    return mode == TranscriptMode::raw ? "raw" : "reading";
}

constexpr std::optional<TranscriptMode> transcriptModeFromRawValue(std::string_view value)
{
    if (value == "reading")
        return TranscriptMode::reading;
    if (value == "raw")
        return TranscriptMode::raw;
    return std::nullopt;
}

}  // namespace ostrel
