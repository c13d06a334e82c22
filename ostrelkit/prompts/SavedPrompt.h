#pragma once

// One of the user's own saved prompts.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/prompts/Prompt.h"
#include "ostrelkit/prompts/PromptKind.h"
#include "ostrelkit/base/Uuid.h"

#include <optional>
#include <string>

namespace ostrel {

// One of the user's own prompts ("My Prompts").
struct SavedPrompt {
    // Caps in characters (grapheme clusters), applied when a prompt is made or edited.
    static constexpr size_t nameLimit = 60;
    static constexpr size_t textLimit = 4000;

    Uuid id;
    std::string name;  // may be empty
    std::string text;
    PromptKind kind = PromptKind::holistic;
    Date created;
    Date changed;

    // A new prompt with a new id, its name and text capped.
    static SavedPrompt make(std::string_view name, std::string_view text, PromptKind kind, Date now);
    // "Edit a Copy" of a built-in prompt: its title, and its body with every "{topic}"
    // written as "[topic]".
    static SavedPrompt copyOf(const Prompt& builtin, Date now);

    // The name trimmed, else the text's first words, else "New Prompt".
    std::string displayName() const;
    // As the rest of the system sees it: id "mine:" and the upper-case UUID. Nothing when
    // the text is blank: such prompts are not offered.
    std::optional<Prompt> presented() const;

    // The name and text cut to their caps.
    void applyCaps();

    bool operator==(const SavedPrompt&) const = default;
};

}  // namespace ostrel
