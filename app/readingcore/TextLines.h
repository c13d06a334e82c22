#pragma once

// The lines of a UTF-16 text, as a by-line walk of a string sees them.

#include "app/readingcore/Runs.h"

#include "ostrelkit/base/Text.h"

#include <cstdint>
#include <cstring>

namespace ostrel::TextLines {

// Whether the unit ends a line: LF, CR, U+0085, U+2028 or U+2029 (a CR LF pair is one end).
constexpr bool isTerminator(char16_t unit)
{
    return unit == u'\n' || unit == u'\r' || unit == u'\u0085' || unit == u'\u2028' || unit == u'\u2029';
}

// The first unit in [from, to) that ends a line, or `to`. Four units are tested at once and
// looked at one by one only when one of them may end a line: below U+000E, U+0085, U+2028
// or U+2029.
inline int64_t nextTerminator(U16View text, int64_t from, int64_t to)
{
    constexpr uint64_t ones = 0x0001000100010001ULL;
    constexpr uint64_t highs = 0x8000800080008000ULL;
    const auto anyZero = [](uint64_t x) { return (x - ones) & ~x & highs; };
    int64_t i = from;
    for (; i + 4 <= to; i += 4) {
        uint64_t units = 0;
        std::memcpy(&units, text.data() + i, sizeof units);
        const uint64_t below = (units - ones * 0x000E) & ~units & highs;
        if ((below | anyZero(units ^ (ones * 0x0085)) | anyZero((units | ones) ^ (ones * 0x2029))) == 0)
            continue;
        for (int64_t k = i; k < i + 4; ++k)
            if (isTerminator(text[static_cast<size_t>(k)]))
                return k;
    }
    for (; i < to; ++i)
        if (isTerminator(text[static_cast<size_t>(i)]))
            return i;
    return to;
}

// Calls `visit(UnitRange line)` for each line inside [from, to), terminator left out, in
// order, until it returns false. A text ending in a terminator has no empty last line.
template <class Visit>
void forEach(U16View text, int64_t from, int64_t to, Visit&& visit)
{
    int64_t start = from;
    for (int64_t i = nextTerminator(text, from, to); i < to; i = nextTerminator(text, i, to)) {
        const char16_t unit = text[static_cast<size_t>(i)];
        if (!visit(UnitRange{start, i - start}))
            return;
        i += (unit == u'\r' && i + 1 < to && text[static_cast<size_t>(i + 1)] == u'\n') ? 2 : 1;
        start = i;
    }
    if (start < to)
        visit(UnitRange{start, to - start});
}

// The start of the line that holds `position` (a U+2028 ends a line too).
inline int64_t lineStart(U16View text, int64_t position)
{
    while (position > 0 && !isTerminator(text[static_cast<size_t>(position - 1)]))
        --position;
    return position;
}

}  // namespace ostrel::TextLines
