#pragma once

// The words of the panel that confirms a saved file: its heading, the two steps that say
// what to do next in the AI, and its buttons.

#include <string>

namespace ostrel::DownloadConfirmationText {

inline constexpr const char* saved = "Saved";
inline constexpr const char* done = "Done";
// The Mac's wording; the platform text table gives the Linux one.
inline constexpr const char* preview = "Quick Look";
inline constexpr const char* reveal = "Show in Finder";

// "Upload Notes.txt to ChatGPT."
std::string uploadStep(const std::string& fileName, const std::string& targetName);
// Only whether a prompt went to the clipboard matters, never its text.
std::string secondStep(bool promptCopied);

}  // namespace ostrel::DownloadConfirmationText
