#pragma once

// What the page's drag-out tile reads from the model: whether the transcript may be dragged
// out now, the tile's second line, the file's name, and the file a drag carries.

#include "app/documents/TranscriptFile.h"

#include <optional>
#include <string>

namespace ostrel {

class AppModel;

namespace DragOutFile {

inline constexpr std::string_view reviewFirst = "Review the flagged items first.";
inline constexpr std::string_view updating = "Updating the transcript.";
inline constexpr std::string_view dragIt = "Drag it into your AI's chat.";
inline constexpr std::string_view readyTooltip = "Drag this file into ChatGPT, Claude, or Gemini";
inline constexpr std::string_view suffix = " (Ostrel).txt";

// Nothing pending, nothing that blocks saving, no unredacted flagged item in the transcript.
bool ready(const AppModel& model);
// The tile's second line and accessibility hint.
std::string hint(const AppModel& model);
// The tooltip: the invitation when ready, else the hint.
std::string tooltip(const AppModel& model);
// The conversation's shown title made safe, then " (Ostrel).txt", within 255 bytes: a long
// title is cut at a character boundary.
std::string fileName(const AppModel& model);
// The accessibility label, "Transcript file, " and the name.
std::string accessibleLabel(const AppModel& model);
// The file a drag starting now carries: the rendered transcript, or nothing when the tile is
// not ready (an empty file would reach the other application as if it were the transcript).
std::optional<TranscriptFile> payload(const AppModel& model);

}  // namespace DragOutFile
}  // namespace ostrel
