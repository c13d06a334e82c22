/*
 * Derives a colour and up to two initials from a title. Both depend on the title alone, so the
 * same title gets the same look each time with nothing stored. tint turns the title into a number
 * from 0 to 7 and looks it up in the colour table; monogram splits at spaces and takes the first
 * letter of each of the first two words.
 */
#include "app/page/AvatarPalette.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

namespace ostrel {

const std::array<PaletteColor, 8>& AvatarPalette::colors()
{
    // The order matters: moving an entry changes the colour of existing titles. The length must
    // match the mask in tintIndex.
    static const std::array<PaletteColor, 8> table{
        PaletteColor::avatarBrown,  PaletteColor::avatarOrange, PaletteColor::avatarPink,
        PaletteColor::avatarRed,    PaletteColor::avatarYellow, PaletteColor::avatarCopper,
        PaletteColor::avatarWalnut, PaletteColor::avatarHoney,
    };
    return table;
}

int AvatarPalette::tintIndex(std::string_view title)
{
    uint64_t value = 5381;
    int32_t offset = 0;
    const auto length = static_cast<int32_t>(title.size());
    while (offset < length) {
        UChar32 scalar = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(title.data()), offset, length, scalar);
        // Malformed bytes count as U+FFFD, as a decoder would show them.
        if (scalar < 0)
            scalar = 0xFFFD;
        // Overflow wraps, which is defined for unsigned values and leaves the low bits right. "A"
        // gives 5381 * 33 + 65 = 177638, whose low three bits are 6, the walnut entry; an empty
        // title gives 5.
        value = value * 33 + static_cast<uint64_t>(scalar);
    }
    return static_cast<int>(value & 7U);
}

DynamicColor AvatarPalette::tint(std::string_view title)
{
    return DynamicColor(colors()[static_cast<size_t>(tintIndex(title))]);
}

std::optional<std::string> AvatarPalette::monogram(std::string_view title)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    // A start equal to the size is allowed, as after a trailing space, and yields an empty piece.
    // Empty pieces are skipped, so repeated spaces do not use up one of the two words.
    while (start <= title.size() && words.size() < 2) {
        const size_t end = title.find(' ', start);
        const std::string_view piece = title.substr(start, end == std::string_view::npos ? title.size() - start : end - start);
        if (!piece.empty())
            words.push_back(piece);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    icu::UnicodeString letters;
    for (const std::string_view word : words) {
        const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
        // Steps by whole code points and passes over digits, punctuation and emoji: "(bob)" gives
        // B, and a word without letters gives nothing.
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
            const UChar32 c = text.char32At(i);
            if (!u_isalpha(c))
                continue;
            // The letter with the marks that belong to it, as one character.
            int32_t end = text.moveIndex32(i, 1);
            while (end < text.length() && (U_GET_GC_MASK(text.char32At(end)) & U_GC_M_MASK) != 0)
                end = text.moveIndex32(end, 1);
            letters.append(text, i, end - i);
            break;
        }
    }
    if (letters.isEmpty())
        return std::nullopt;
    // The root locale keeps the result independent of the user's language, such as Turkish with
    // its dotted capital I. Upper-casing may lengthen the text: "ß" becomes "SS".
    letters.toUpper(icu::Locale::getRoot());
    std::string result;
    letters.toUTF8String(result);
    return result;
}

}  // namespace ostrel
