/*
 * Classifies Unicode scalars, trims text by those classes, joins lines and reads number values.
 * The scalar tests come first, often with a direct ASCII answer before ICU's property tables are
 * asked. The overloads that take a whole character decode its first scalar and pass it to the
 * scalar version. Trimming goes through two templates, one for each encoding, which return a view
 * into the input and copy nothing.
 */
#include "ostrelkit/base/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cmath>
#include <utility>

namespace ostrel {
namespace {

// Moves `start` forward and then `end` backward over scalars that `isMember` accepts. If the first
// loop uses up the text, the second does not run and the result is empty.
template <class IsMember>
std::string_view trimUtf8(std::string_view text, IsMember isMember)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // U8_NEXT gives a negative value for malformed bytes; trimming stops there, so such bytes
        // stay in the text and `isMember` does not see them.
        if (c < 0 || !isMember(static_cast<char32_t>(c)))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // `start` is the lower limit, so the backward step cannot read into what was already
        // trimmed.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !isMember(static_cast<char32_t>(c)))
            break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

template <class IsMember>
U16View trimUtf16(U16View text, IsMember isMember)
{
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        // An unpaired surrogate comes out as its own value, not as a negative one, so there is no
        // error case here and `isMember` decides on it.
        U16_NEXT(text.data(), next, length, c);
        if (!isMember(static_cast<char32_t>(c)))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U16_PREV(text.data(), start, previous, c);
        if (!isMember(static_cast<char32_t>(c)))
            break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

UChar32 firstScalar(U16View character)
{
    // -1 marks an empty character; it lies outside the scalar range, so callers can tell it from
    // U+0000.
    if (character.empty())
        return -1;
    int32_t i = 0;
    UChar32 c;
    U16_NEXT(character.data(), i, static_cast<int32_t>(character.size()), c);
    return c;
}

// Whether a character's first scalar has a property; an empty character has none.
template <class Property>
bool firstScalarIs(U16View character, Property property)
{
    const UChar32 c = firstScalar(character);
    return c >= 0 && property(static_cast<char32_t>(c));
}

}  // namespace

bool isSpaceOrTab(char32_t scalar)
{
    // Tab is a control character by category and needs its own test. The separator category
    // includes the no-break space U+00A0 but no line breaks.
    return scalar == U'\t' || u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

bool isWhitespaceOrNewline(char32_t scalar)
{
    // These are control characters to ICU, so the category test below would miss them.
    if ((scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85)
        return true;
    const auto type = u_charType(static_cast<UChar32>(scalar));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isNewline(char32_t scalar)
{
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

U16String joinLines(U16View text, U16View separator)
{
    U16String joined;
    size_t start = 0;
    // Every newline is in the BMP, so code units can be tested one by one.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isNewline(text[i]))
            continue;
        // Empty lines are dropped, which also keeps CR LF from counting as two breaks: "a\r\n\nb"
        // joined with ", " gives "a, b".
        if (i > start) {
            if (!joined.empty())
                joined.append(separator);
            joined.append(text.substr(start, i - start));
        }
        start = i + 1;
    }
    return joined;
}

std::string_view trimSpacesAndTabs(std::string_view utf8)
{
    return trimUtf8(utf8, [](char32_t c) { return isSpaceOrTab(c); });
}

std::string_view trimWhitespaceAndNewlines(std::string_view utf8)
{
    return trimUtf8(utf8, [](char32_t c) { return isWhitespaceOrNewline(c); });
}

U16View trimSpacesAndTabs(U16View text)
{
    return trimUtf16(text, [](char32_t c) { return isSpaceOrTab(c); });
}

U16View trimWhitespaceAndNewlines(U16View text)
{
    return trimUtf16(text, [](char32_t c) { return isWhitespaceOrNewline(c); });
}

bool isPunctuation(char32_t scalar)
{
    // This covers the punctuation categories; "$" and "+" are symbols in Unicode and do not count.
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_P_MASK) != 0;
}

U16View trimPunctuationAndWhitespace(U16View text)
{
    // Both classes are tested in one pass, so mixed runs go completely: "( hi ) !" becomes "hi".
    return trimUtf16(text, [](char32_t c) { return isPunctuation(c) || isWhitespaceOrNewline(c); });
}

bool isNumber(char32_t scalar)
{
    if (scalar < 0x80)
        return scalar >= U'0' && scalar <= U'9';
    // Broader than the decimal digits: fractions such as "½" and Roman numeral characters have a
    // numeric type as well.
    return u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string_view trimScalars(std::string_view utf8, const std::function<bool(char32_t)>& isMember)
{
    return trimUtf8(utf8, isMember);
}

bool isLetter(char32_t scalar)
{
    // Setting bit 0x20 folds upper case onto lower case. The neighbours stay out: "@" (0x40)
    // becomes 0x60, below "a", and "[" (0x5B) becomes 0x7B, above "z".
    if (scalar < 0x80)
        return (scalar | 0x20) >= U'a' && (scalar | 0x20) <= U'z';
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_ALPHABETIC);
}

bool isUppercase(char32_t scalar)
{
    if (scalar < 0x80)
        return scalar >= U'A' && scalar <= U'Z';
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_UPPERCASE);
}

bool isLowercase(char32_t scalar)
{
    if (scalar < 0x80)
        return scalar >= U'a' && scalar <= U'z';
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_LOWERCASE);
}

bool isCurrencySymbol(char32_t scalar)
{
    return u_charType(static_cast<UChar32>(scalar)) == U_CURRENCY_SYMBOL;
}

bool isAlphanumeric(char32_t scalar)
{
    if (scalar < 0x80)
        return (scalar >= U'0' && scalar <= U'9') || ((scalar | 0x20) >= U'a' && (scalar | 0x20) <= U'z');
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(scalar));
    // Combining marks count here along with letters and numbers, so an accent stored as a scalar
    // of its own passes.
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::optional<int> decimalDigitValue(char32_t scalar)
{
    const auto c = static_cast<UChar32>(scalar);
    // Superscript "²" has another category and gives no value, while the Arabic-Indic digit U+0663
    // gives 3.
    if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER)
        return std::nullopt;
    const int32_t value = u_charDigitValue(c);
    if (value < 0 || value > 9)
        return std::nullopt;
    return value;
}

std::optional<int64_t> wholeNumberValue(char32_t scalar)
{
    const double value = u_getNumericValue(static_cast<UChar32>(scalar));
    // "½" fails the trunc test. The limit of 9.0e15 lies below 2^53, so values that pass are exact
    // in a double and fit the integer type.
    if (value == U_NO_NUMERIC_VALUE || !std::isfinite(value) || std::trunc(value) != value ||
        std::fabs(value) >= 9.0e15)
        return std::nullopt;
    return static_cast<int64_t>(value);
}

bool isNumber(U16View character)
{
    return firstScalarIs(character, [](char32_t c) { return isNumber(c); });
}

bool isLetter(U16View character)
{
    return firstScalarIs(character, [](char32_t c) { return isLetter(c); });
}

bool isUppercase(U16View character)
{
    return firstScalarIs(character, [](char32_t c) { return isUppercase(c); });
}

bool isLowercase(U16View character)
{
    return firstScalarIs(character, [](char32_t c) { return isLowercase(c); });
}

bool isCurrencySymbol(U16View character)
{
    return firstScalarIs(character, [](char32_t c) { return isCurrencySymbol(c); });
}

std::optional<int64_t> wholeNumberValue(U16View character)
{
    const UChar32 c = firstScalar(character);
    // The scalar must make up the whole character: "1" with a keycap mark has length 2 against 1
    // and gives no value, although isNumber accepts it.
    if (c < 0 || static_cast<size_t>(U16_LENGTH(c)) != character.size())
        return std::nullopt;
    return wholeNumberValue(static_cast<char32_t>(c));
}

namespace {

// The first scalar of a UTF-8 character (malformed bytes read as U+FFFD) and its length.
std::pair<UChar32, size_t> firstScalar(std::string_view utf8)
{
    // Malformed bytes decode to U+FFFD, so a negative scalar means empty input alone.
    if (utf8.empty())
        return {-1, 0};
    int32_t at = 0;
    UChar32 c;
    U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(utf8.data()), at, static_cast<int32_t>(utf8.size()), c);
    return {c, static_cast<size_t>(at)};
}

}  // namespace

bool isNumber(std::string_view utf8Character)
{
    const auto [c, length] = firstScalar(utf8Character);
    return c >= 0 && isNumber(static_cast<char32_t>(c));
}

bool isLetter(std::string_view utf8Character)
{
    const auto [c, length] = firstScalar(utf8Character);
    return c >= 0 && isLetter(static_cast<char32_t>(c));
}

std::optional<int64_t> wholeNumberValue(std::string_view utf8Character)
{
    const auto [c, length] = firstScalar(utf8Character);
    // Here the length is in bytes, and the same rule holds: a digit followed by a combining mark
    // has no value.
    if (c < 0 || length != utf8Character.size())
        return std::nullopt;
    return wholeNumberValue(static_cast<char32_t>(c));
}

}  // namespace ostrel
