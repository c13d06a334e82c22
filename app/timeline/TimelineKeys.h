#pragma once

// The keys the timeline's tooltips name, written from the real key sequences.

#include <QKeySequence>

#include <string>

namespace ostrel::TimelineKeys {

// Trim to Fit: Ctrl+Alt+Shift+T (Ctrl+Alt+T opens a terminal on common desktops).
QKeySequence trimToFit();
// "Narrow the range so it fits ChatGPT Free (Ctrl+Alt+Shift+T)".
std::string trimTooltip(const std::string& targetLabel);
// "Close the timeline (Esc)".
std::string doneTooltip();

}  // namespace ostrel::TimelineKeys
