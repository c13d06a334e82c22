#pragma once

// Opens the Help window at an article: "About These Limits…" of the page calls it; the
// application sets how, and until then nothing opens.

#include <QString>

#include <functional>

namespace ostrel::PageHelp {

// The help topic the plan menu opens.
inline constexpr const char* aiLimits = "ai-limits";

void setOpener(std::function<void(const QString& topic)> opener);
// Clears the Help window's search, selects `topic` and opens the window.
void open(const QString& topic);

}  // namespace ostrel::PageHelp
