#pragma once

// Names for prompts made from a text's first words.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::PromptNaming {

// Names are made from a text's first words with this limit (the one-off help text uses 80).
inline constexpr size_t nameLimit = 40;

// The first line of `text` that has words, its white space collapsed to single spaces;
// past `limit` characters it is cut at the last space within them, trimmed of punctuation
// and white space, and ends in "…". Nothing when no line has words.
std::optional<std::string> firstWords(std::string_view text, size_t limit);

// The first `limit` characters (grapheme clusters) of `text`.
std::string firstCharacters(std::string_view text, size_t limit);

}  // namespace ostrel::PromptNaming
