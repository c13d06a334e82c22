#pragma once

// Walks the Unicode scalars of a UTF-8 text together with the bytes each one takes, for
// rewrites that replace some scalars and copy the others byte for byte.

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

// Calls `visit(scalar, begin, end)` for every scalar of a UTF-8 text, `begin` and `end`
// being its byte offsets; a malformed sequence is visited as U+FFFD over its bytes, so
// that a caller copying the bytes keeps them as they are.
template <class Visit>
void forEachScalar(std::string_view text, Visit&& visit)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t begin = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        visit(c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c), static_cast<size_t>(begin), static_cast<size_t>(i));
    }
}

}  // namespace ostrel
