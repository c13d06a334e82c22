/*
 * Converts text between UTF-8 and UTF-16, one code point at a time, with ICU's macros, which also
 * advance the read position.
 */
#include "ostrelkit/Text.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace ostrel {

U16String toUtf16(std::string_view utf8)
{
    U16String out;
    // Enough for any input: no sequence yields more code units than it has bytes.
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        if (U_IS_BMP(c)) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // Code points above U+FFFF need a surrogate pair: U+1F600 becomes D83D DE00.
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    return out;
}

std::string toUtf8(U16View utf16)
{
    std::string out;
    // Only an estimate, as some scripts need three bytes per unit; the string then grows.
    out.reserve(utf16.size() * 3 / 2);
    const auto length = static_cast<int32_t>(utf16.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT_OR_FFFD(utf16.data(), i, length, c);
        uint8_t buffer[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, c);  // c is a valid scalar value here
        out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    }
    return out;
}

}  // namespace ostrel
