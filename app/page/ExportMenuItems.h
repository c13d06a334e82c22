#pragma once

// The export menu's content in order, for the hero as it is now: "Copy to Clipboard" while
// the hero saves, the "For AI" section, the documents section titled by each format's menu
// name, and "Export All Conversations…".

#include "app/model/ModelValues.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel::ExportMenuItems {

inline constexpr const char* title = "Export";
inline constexpr const char* help = "Save as a file: text, PDF, Word, Excel, CSV, or JSONL";

struct Item {
    enum class Kind { output, divider, section, exportAll };
    Kind kind = Kind::output;
    std::string title;   // empty for a divider
    std::string symbol;  // empty for a divider or a section
    std::optional<PendingExport> output;  // for `output`
    bool operator==(const Item&) const = default;
};

std::vector<Item> items(bool heroIsSave);
// The menu button's symbol: the check while an export landing is acknowledged.
std::string symbol(bool exportAcknowledged);

}  // namespace ostrel::ExportMenuItems
