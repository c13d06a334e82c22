// The match rule of find: a linear scan over the text's code points, each folded to its
// simple case-folded form, against the folded query (Knuth–Morris–Pratt, so that no text
// and query make it quadratic). Lone surrogates are code points of their own.

#include "app/page/FindScan.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace ostrel {

namespace {

char32_t folded(UChar32 c)
{
    if (c < 0x80)
        return static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

// How often the scan looks at its stop token, in code points.
constexpr uint64_t stopCheckMask = (uint64_t{1} << 16) - 1;

}  // namespace

std::vector<TextRange> FindScan::ranges(U16View query, U16View text, std::stop_token stop)
{
    std::vector<char32_t> pattern;
    pattern.reserve(query.size());
    for (size_t i = 0; i < query.size();) {
        UChar32 c = 0;
        U16_NEXT(query.data(), i, query.size(), c);
        pattern.push_back(folded(c));
    }
    std::vector<TextRange> found;
    const size_t m = pattern.size();
    if (m == 0)
        return found;

    // failure[k]: the length of the longest proper border of pattern[0..k].
    std::vector<size_t> failure(m, 0);
    for (size_t k = 1, border = 0; k < m; ++k) {
        while (border > 0 && pattern[k] != pattern[border])
            border = failure[border - 1];
        if (pattern[k] == pattern[border])
            ++border;
        failure[k] = border;
    }

    // The unit offsets where the last m code points began, by their number modulo m.
    std::vector<size_t> starts(m, 0);
    size_t matched = 0;
    uint64_t number = 0;
    const char16_t* units = text.data();
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++number) {
        if ((number & stopCheckMask) == 0 && stop.stop_requested())
            return found;
        const size_t begin = i;
        UChar32 c = 0;
        U16_NEXT(units, i, length, c);
        const char32_t f = folded(c);
        starts[number % m] = begin;
        while (matched > 0 && f != pattern[matched])
            matched = failure[matched - 1];
        if (f == pattern[matched])
            ++matched;
        if (matched == m) {
            const size_t first = starts[(number + 1) % m];  // the code point m - 1 before this one
            found.push_back({static_cast<int64_t>(first), static_cast<int64_t>(i - first)});
            matched = 0;  // the next match starts after this one ends
        }
    }
    return found;
}

}  // namespace ostrel
