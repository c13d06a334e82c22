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

namespace detail {

constexpr uint64_t unitOnes = 0x0001000100010001ULL;
constexpr uint64_t unitHighs = 0x8000800080008000ULL;

// Nonzero when a unit below `bound` (at most 0x8000) is among the four packed in `units`.
constexpr uint64_t unitBelow(uint64_t units, uint64_t bound)
{
    return (units - unitOnes * bound) & ~units & unitHighs;
}

// Nonzero when `unit` is among the four packed in `units`.
constexpr uint64_t hasUnit(uint64_t units, char16_t unit)
{
    return unitBelow(units ^ (unitOnes * unit), 1);
}

// The first unit in [from, to) that `is` accepts, or `to`. Four units are tested at once by
// `mayHold`, which is nonzero whenever `is` accepts one of them; only then are they looked
// at one by one.
template <class MayHold, class Is>
int64_t nextUnit(U16View text, int64_t from, int64_t to, MayHold mayHold, Is is)
{
    int64_t i = from;
    for (; i + 4 <= to; i += 4) {
        uint64_t units = 0;
        std::memcpy(&units, text.data() + i, sizeof units);
        if (mayHold(units) == 0)
            continue;
        for (int64_t k = i; k < i + 4; ++k)
            if (is(text[static_cast<size_t>(k)]))
                return k;
    }
    for (; i < to; ++i)
        if (is(text[static_cast<size_t>(i)]))
            return i;
    return to;
}

}  // namespace detail

// The first unit in [from, to) that ends a line, or `to`; four units are tested at once for
// one below U+000E, U+0085, U+2028 or U+2029.
inline int64_t nextTerminator(U16View text, int64_t from, int64_t to)
{
    using namespace detail;
    const auto mayHold = [](uint64_t units) {
        return unitBelow(units, 0x000E) | hasUnit(units, u'\u0085') | hasUnit(units | unitOnes, u'\u2029');
    };
    return nextUnit(text, from, to, mayHold, isTerminator);
}

// The first line feed in [from, to), or `to`, tested four units at once.
inline int64_t nextLineFeed(U16View text, int64_t from, int64_t to)
{
    using namespace detail;
    return nextUnit(
        text, from, to, [](uint64_t units) { return hasUnit(units, u'\n'); },
        [](char16_t unit) { return unit == u'\n'; });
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
