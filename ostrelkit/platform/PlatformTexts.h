#pragma once

// User-facing sentences that would be false on Linux because they name a place that only
// exists on a Mac, and what Linux users are shown instead. Every such rewording is in the
// one table of PlatformTexts.cpp.

#include <string_view>

namespace ostrel {

// The Linux text for `original`, or `original` itself when it needs no rewording.
std::string_view platformText(std::string_view original);
// The Linux text for `original` in a session that gives no application a global key (Wayland
// without the desktop's shortcuts portal), where that differs; else platformText(original).
std::string_view platformTextWithoutGlobalKeys(std::string_view original);
// The Linux text for `original` on a desktop that shows no tray, where that differs; else
// platformText(original).
std::string_view platformTextWithoutTray(std::string_view original);

}  // namespace ostrel
