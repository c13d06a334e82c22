#pragma once

// The lines of a UTF-16 text, as a by-line walk of a string sees them.

#include "app/readingcore/Runs.h"

#include "ostrelkit/base/Text.h"

#include <cstdint>

namespace ostrel::TextLines {

// Whether the unit ends a line: LF, CR, U+0085, U+2028 or U+2029 (a CR LF pair is one end).
constexpr bool isTerminator(char16_t unit)
{
    return unit == u'\n' || unit == u'\r' || unit == u'\u0085' || unit == u'\u2028' || unit == u'\u2029';
}

// Calls `visit(UnitRange line)` for each line inside [from, to), terminator left out, in
// order, until it returns false. A text ending in a terminator has no empty last line.
template <class Visit>
void forEach(U16View text, int64_t from, int64_t to, Visit&& visit)
{
    int64_t start = from;
    int64_t i = from;
    while (i < to) {
        const char16_t unit = text[static_cast<size_t>(i)];
        if (!isTerminator(unit)) {
            ++i;
            continue;
        }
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
