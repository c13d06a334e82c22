#pragma once

// The sentence that counts the flagged items of a transcript by category.

#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <optional>
#include <span>
#include <string>

namespace ostrel {

// "5 found: 3 passwords, 1 card number, 1 API key." over the flagged items of a
// transcript: the three largest categories by name, the rest as "N more"; nothing when
// nothing was flagged.
std::optional<std::string> foundSentence(std::span<const Transcript::HighlightMark> detected);

}  // namespace ostrel
