#pragma once

// What a screen reader hears after a redaction change, and of the flagged item Review shows,
// kept beside the model so that the model needs no widgets.

#include "ostrelkit/detection/SecretCategory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::SpokenText {

// "Redacted" for one more redaction, "Redacted <n> items" for n more, "Unredacted" for
// fewer, nothing when the count is unchanged.
std::optional<std::string> redactionChange(int64_t before, int64_t after);

// The flagged item Review selects: its text with the white space around it trimmed, its kind
// and its place among the transcript's flagged items ("Sunflower-0832!, password, 1 of 3").
std::string reviewedItem(std::string_view text, SecretCategory category, int64_t position, int64_t count);
// The same for an item of the prompt: "…, password, in the prompt".
std::string reviewedPromptItem(std::string_view text, SecretCategory category);

}  // namespace ostrel::SpokenText
