#pragma once

// What a prompt needs from the conversation: specific facts or the whole of it.

#include <optional>
#include <string_view>

namespace ostrel {

// What a prompt needs from the conversation: specific facts (an oversized payload is
// offered as a file to upload) or the whole of it (a shorter range is offered instead).
enum class PromptKind { needle, holistic };

// "needle" or "holistic", as stored.
std::string_view rawValue(PromptKind kind);
// Exactly those two texts, case-sensitive; nothing for any other.
std::optional<PromptKind> promptKindFromRawValue(std::string_view text);
// The label in the prompt editor.
std::string_view editorLabel(PromptKind kind);

}  // namespace ostrel
