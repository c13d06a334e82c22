#pragma once

// The two rules that give a conversation without a photo its look: the tint picked from
// the title's characters and the up-to-two-letter monogram.

#include "app/style/DynamicColor.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct AvatarPalette {
    AvatarPalette() = delete;

    // The eight tints in index order: brown, orange, pink, red, yellow, then three warm ones.
    static const std::array<PaletteColor, 8>& colors();

    // The tint's index: the djb2-style hash over the title's Unicode scalars, taken modulo 8.
    // Multiplying by 33 keeps the value's residue mod 8 plus the scalar, so only the sum of
    // the scalars (plus 5381) matters.
    static int tintIndex(std::string_view title);
    static DynamicColor tint(std::string_view title);

    // The first letter of each of the first two space-separated words, upper-cased; none
    // when neither word holds a letter.
    static std::optional<std::string> monogram(std::string_view title);
};

}  // namespace ostrel
