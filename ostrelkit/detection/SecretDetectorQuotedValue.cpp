#include "ostrelkit/detection/SecretDetector.h"

#include <algorithm>

namespace ostrel {
namespace {

bool isQuote(char16_t unit)
{
    return unit == u'"' || unit == u'\'' || unit == u'`' || unit == u'\u201C' || unit == u'\u201D' ||
           unit == u'\u2018' || unit == u'\u2019';
}

}  // namespace

IntRange SecretDetector::quotedValue(U16View text, int64_t openingQuote)
{
    const auto n = static_cast<int64_t>(text.size());
    const int64_t start = std::clamp<int64_t>(openingQuote + 1, 0, n);
    const int64_t limit = std::min(n, start + 128);
    for (int64_t i = start; i < limit; ++i) {
        const char16_t unit = text[static_cast<size_t>(i)];
        if (unit == u'\n' || unit == u'\r')
            return {start, i};
        // Any quote closes a value opened by any other, unless a letter, mark or digit
        // follows it: an apostrophe inside a word ("don't") is part of the value.
        if (i > start && isQuote(unit)) {
            if (i + 1 >= n)
                return {start, i};
            const char16_t next = text[static_cast<size_t>(i + 1)];
            if (next >= 0xD800 && next <= 0xDFFF)
                continue;
            if (!isAlphanumeric(next))
                return {start, i};
        }
    }
    return {start, limit};
}

}  // namespace ostrel
