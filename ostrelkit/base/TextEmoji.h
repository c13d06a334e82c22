#pragma once

// The quick look for emoji that every drawing of text takes before it looks closer: whether a
// text's units may belong to one at all (Text.h has the closer look, emojiCharacters).

#include <string_view>

namespace ostrel {

// Whether a UTF-16 unit may belong to an emoji: any astral character (most emoji, the flags'
// regional indicators, skin tones), the basic plane's symbol blocks that hold the older ones,
// and the selector that asks any other emoji character to be a picture. Text without such a
// unit holds no emoji, and needs no walk through its characters.
bool mayBelongToEmoji(char16_t unit);
// Whether any unit of `text` may belong to an emoji.
bool mayHoldEmoji(std::u16string_view text);

}  // namespace ostrel
