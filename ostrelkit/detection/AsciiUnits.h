#pragma once

// Tests of single UTF-16 units against the ASCII letters and digits, and the slice of a
// text a range covers: the rules look at neighbours this way instead of through the locale.

#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/base/Text.h"

namespace ostrel {

inline bool isAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

inline bool isAsciiLetter(char16_t unit)
{
    const char16_t folded = unit | 0x20;
    return unit < 0x80 && folded >= u'a' && folded <= u'z';
}

// The part of `text` that `range` covers; `range` must lie inside it.
inline U16View slice(U16View text, IntRange range)
{
    return text.substr(static_cast<size_t>(range.lower), static_cast<size_t>(range.length()));
}

}  // namespace ostrel
