/*
 * Rewrites UTF-16 text scalar by scalar into a plainer form and records, for each unit written,
 * the range of the input it stands for. A lookup table gives the treatment of a fixed set of
 * scalars, while digits and full-width forms are recognised by their value. mapCharacters tries
 * the treatments in a set order and copies what none of them takes. mayChange puts the same tests
 * to a single scalar, so both must know of a new treatment, and digitValue supplies the number for
 * the digit branch.
 */
#include "ostrelkit/detection/TextNormalizer.h"
#include "ostrelkit/detection/AsciiUnits.h"

#include <unordered_map>

namespace ostrel {
namespace {

enum class FoldKind { dropped, dash, space, lookalike, ascii };

struct Fold {
    FoldKind kind;
    std::u16string_view replacement;  // the ASCII text of a look-alike or a fold
};

// Every non-ASCII scalar with a fixed treatment, keyed by its value. Look-alikes are
// folded only beside an ASCII letter, so a word written wholly in Cyrillic stays intact.
const std::unordered_map<char32_t, Fold>& folds()
{
    // Built once, on the first call, and only read afterwards, so the pointers foldOf hands out
    // stay valid.
    static const auto table = [] {
        std::unordered_map<char32_t, Fold> map;
        const auto add = [&](char32_t scalar, FoldKind kind, std::u16string_view replacement = {}) {
            map.emplace(scalar, Fold{kind, replacement});
        };
        // Invisible characters: soft hyphen, Mongolian vowel separator, zero-width
        // characters and direction marks, embeddings and overrides, word joiner and the
        // invisible operators, isolates, variation selectors 15 and 16, the byte-order
        // mark and the combining keycap.
        for (const char32_t c : {0x00AD, 0x180E, 0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B,
                                 0x202C, 0x202D, 0x202E, 0x2060, 0x2061, 0x2062, 0x2063, 0x2064, 0x2066,
                                 0x2067, 0x2068, 0x2069, 0xFE0E, 0xFE0F, 0xFEFF, 0x20E3})
            add(c, FoldKind::dropped);
        // The full-width hyphen 0xFF0D also lies in the full-width range, which mapCharacters
        // tests first; 0xFF0D - 0xFEE0 is 0x2D, the same hyphen.
        for (const char32_t c : {0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2212, 0xFE58, 0xFE63, 0xFF0D})
            add(c, FoldKind::dash);
        for (const char32_t c : {0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007,
                                 0x2008, 0x2009, 0x200A, 0x202F, 0x205F, 0x3000})
            add(c, FoldKind::space);
        const std::pair<char32_t, std::u16string_view> lookalikes[] = {
            // Cyrillic small letters
            {0x0430, u"a"}, {0x0435, u"e"}, {0x043E, u"o"}, {0x0440, u"p"}, {0x0441, u"c"}, {0x0443, u"y"},
            {0x0445, u"x"}, {0x0456, u"i"}, {0x0455, u"s"}, {0x0458, u"j"},
            // Cyrillic capital letters
            {0x0410, u"A"}, {0x0412, u"B"}, {0x0415, u"E"}, {0x041A, u"K"}, {0x041C, u"M"}, {0x041D, u"H"},
            {0x041E, u"O"}, {0x0420, u"P"}, {0x0421, u"C"}, {0x0422, u"T"}, {0x0425, u"X"},
            // Greek omicron and alpha
            {0x03BF, u"o"}, {0x039F, u"O"}, {0x03B1, u"a"}, {0x0391, u"A"},
            // Greek capital letters
            {0x0392, u"B"}, {0x0395, u"E"}, {0x0397, u"H"}, {0x0399, u"I"}, {0x039A, u"K"}, {0x039C, u"M"},
            {0x039D, u"N"}, {0x03A1, u"P"}, {0x03A4, u"T"}, {0x03A7, u"X"}, {0x03A5, u"Y"},
        };
        for (const auto& [c, ascii] : lookalikes)
            add(c, FoldKind::lookalike, ascii);
        const std::pair<char32_t, std::u16string_view> ascii[] = {
            {0x017F, u"s"},  {0x212A, u"K"},  {0x00DF, u"ss"}, {0x1E9E, u"SS"}, {0xFB00, u"ff"}, {0xFB01, u"fi"},
            {0xFB02, u"fl"}, {0xFB03, u"ffi"}, {0xFB04, u"ffl"}, {0xFB05, u"st"}, {0xFB06, u"st"},
        };
        for (const auto& [c, letters] : ascii)
            add(c, FoldKind::ascii, letters);
        return map;
    }();
    return table;
}

const Fold* foldOf(char32_t scalar)
{
    const auto& table = folds();
    const auto found = table.find(scalar);
    return found == table.end() ? nullptr : &found->second;
}

// Each series stops at nine, because mapCharacters writes one digit per scalar; circled ten,
// 0x2469, is outside.
bool isCircledDigit(char32_t scalar)
{
    return (scalar >= 0x2460 && scalar <= 0x2468) || scalar == 0x24EA || scalar == 0x24FF ||
           (scalar >= 0x2776 && scalar <= 0x277E);
}

}  // namespace

// True means only that the scalar may be rewritten: a look-alike gives true here, though
// mapCharacters leaves it as written when no ASCII letter stands beside it.
bool TextNormalizer::mayChange(char32_t scalar)
{
    if (scalar < 0x80)
        return false;
    if (foldOf(scalar) != nullptr || (scalar >= 0xFF01 && scalar <= 0xFF5E) || isCircledDigit(scalar))
        return true;
    return decimalDigitValue(scalar).has_value();
}

// Circled one to nine are counted from the start of their series, so 0x2463 gives 0x2463 - 0x2460
// + 1 = 4. What is not a circled digit is left to decimalDigitValue.
std::optional<int> TextNormalizer::digitValue(char32_t scalar)
{
    if (scalar >= 0x2460 && scalar <= 0x2468)
        return static_cast<int>(scalar - 0x2460 + 1);
    if (scalar == 0x24EA || scalar == 0x24FF)
        return 0;
    if (scalar >= 0x2776 && scalar <= 0x277E)
        return static_cast<int>(scalar - 0x2776 + 1);
    return decimalDigitValue(scalar);
}

NormalizedText TextNormalizer::mapCharacters(U16String text)
{
    const size_t length = text.size();
    U16String out;
    std::vector<IntRange> map;
    out.reserve(length);
    map.reserve(length);
    bool changed = false;
    // Start of a run of dropped characters before anything was written: the first
    // character written afterwards takes it over.
    std::optional<int64_t> leadingDropped;

    // With a dropped character at 0 and a letter at 1, the letter gets the range 0 to 2, so a
    // finding that starts on it covers the dropped character too. The units of a longer
    // replacement, such as ffi, share one range.
    const auto emit = [&](std::u16string_view units, int64_t start, int64_t end) {
        if (leadingDropped) {
            start = *leadingDropped;
            leadingDropped.reset();
        }
        for (const char16_t unit : units) {
            out.push_back(unit);
            map.push_back({start, end});
        }
    };

    for (size_t i = 0; i < length;) {
        char32_t scalar = text[i];
        size_t width = 1;
        // Only a high surrogate followed by a low one is joined: 0xD835 0xDFD8 gives 0x10000 +
        // 0xD400 + 0x3D8 = 0x1D7D8. A lone surrogate keeps width 1.
        if (scalar >= 0xD800 && scalar <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            scalar = 0x10000 + ((scalar - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            width = 2;
        }
        const auto start = static_cast<int64_t>(i);
        const auto end = static_cast<int64_t>(i + width);
        const std::u16string_view source(text.data() + i, width);
        i += width;

        if (scalar < 0x80) {
            emit(source, start, end);
            continue;
        }
        const Fold* fold = foldOf(scalar);
        if (fold && fold->kind == FoldKind::dropped) {
            changed = true;
            // Widening the last written range leaves no gap in the map: for a, 0x200B, b the a
            // gets 0 to 2 and the b gets 2 to 3.
            if (!map.empty())
                map.back().upper = end;
            else if (!leadingDropped)
                leadingDropped = start;
            continue;
        }
        if (decimalDigitValue(scalar) || isCircledDigit(scalar)) {
            if (const auto value = digitValue(scalar)) {
                const char16_t digit = static_cast<char16_t>(u'0' + *value);
                emit(std::u16string_view(&digit, 1), start, end);
                changed = true;
                continue;
            }
        }
        // Full-width forms lie at a fixed distance from ASCII: 0xFF21 - 0xFEE0 = 0x41, the letter
        // A. A full-width digit comes out the same here as in the branch above.
        if (scalar >= 0xFF01 && scalar <= 0xFF5E) {
            const auto ascii = static_cast<char16_t>(scalar - 0xFEE0);
            emit(std::u16string_view(&ascii, 1), start, end);
            changed = true;
            continue;
        }
        if (fold && (fold->kind == FoldKind::dash || fold->kind == FoldKind::space)) {
            emit(fold->kind == FoldKind::dash ? u"-" : u" ", start, end);
            changed = true;
            continue;
        }
        if (fold && fold->kind == FoldKind::lookalike) {
            // The neighbours as written: an ASCII letter is one unit, so looking at the
            // single units around the scalar is enough.
            const bool besideLatin = (start > 0 && isAsciiLetter(text[static_cast<size_t>(start) - 1])) ||
                                     (static_cast<size_t>(end) < length && isAsciiLetter(text[static_cast<size_t>(end)]));
            // Without a Latin neighbour the scalar falls through and is copied. As the input is
            // read and not the output, folding does not spread: of two Cyrillic letters after a
            // Latin p the first is folded, and the second needs an ASCII letter of its own beside
            // it.
            if (besideLatin) {
                emit(fold->replacement, start, end);
                changed = true;
                continue;
            }
        }
        if (fold && fold->kind == FoldKind::ascii) {
            emit(fold->replacement, start, end);
            changed = true;
            continue;
        }
        emit(source, start, end);
    }
    // An empty map stands for one-to-one positions, which spellDigits relies on, so a text that
    // needed no change is handed back whole and out is discarded.
    if (!changed)
        return NormalizedText{std::move(text), {}};
    return NormalizedText{std::move(out), std::move(map)};
}

}  // namespace ostrel
