#pragma once

// What the folded header's one line and the sensitive-data line say: the fit answer as a
// word with its symbol and colour, the line's spoken label, and the redaction count.

#include "app/style/Palette.h"

#include "ostrelkit/fit/FitAnswer.h"

#include <cstdint>
#include <string>

namespace ostrel::CompactWords {

struct Verdict {
    std::string word;    // "Fits", "Too long to paste", …
    std::string symbol;  // the symbol's name
    PaletteColor color;
};

Verdict verdict(FitAnswer answer);
// "Last year, Claude, Fits".
std::string accessibleLabel(const std::string& rangeTitle, const std::string& targetName, FitAnswer answer);
// "12 found".
std::string foundCount(int64_t flagged);
// "2 redacted. You are the final reviewer."
std::string redactedSentence(int64_t redactions);

}  // namespace ostrel::CompactWords
