#pragma once

// What the action bar's prompt menu shows for the selected prompt: its label (title and
// icon) and its help tooltip.

#include "ostrelkit/prompts/Prompt.h"

#include <optional>
#include <string>

namespace ostrel::PromptMenuText {

// The help of a menu without a one-off prompt.
inline constexpr const char* genericHelp = "Add a prompt after the transcript, so the AI knows what to do";
// The one-off prompt's help is its first words up to this many characters.
inline constexpr size_t helpLimit = 80;
// A prompt's label is one line, elided to this width.
inline constexpr int labelWidth = 200;

struct Label {
    std::string title;
    // "text.badge.plus", "text.quote", or "saved" for the saved check.
    std::string symbol;
    // A prompt's title is cut to one line within `labelWidth`; "Add a prompt" never is.
    bool limited = false;
    bool operator==(const Label&) const = default;
};

// `isGroup`: the open conversation is a group chat; `saved`: the save beat is on.
Label label(const std::optional<Prompt>& prompt, bool isGroup, bool saved);
std::string help(const std::optional<Prompt>& prompt);

}  // namespace ostrel::PromptMenuText
