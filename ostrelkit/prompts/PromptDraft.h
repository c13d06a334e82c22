#pragma once

// What the prompt composer holds while the user writes.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// What the prompt composer holds while the user writes.
struct PromptDraft {
    std::string text;
    bool save = false;                      // "Save to My Prompts" is ticked
    std::optional<std::string> customName;  // absent until the user types a name
    bool fromOneOff = false;                // opened on the current one-off prompt

    // The typed name, even an empty one; otherwise the text's first words, or "".
    std::string name() const;
    // Keeps the first 60 characters of `value` as the typed name.
    void setName(std::string_view value);

    bool operator==(const PromptDraft&) const = default;
};

}  // namespace ostrel
