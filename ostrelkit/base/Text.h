#pragma once

// The text kernel: how the system decodes, normalizes, compares, walks, case-maps and
// classifies text. Everything that orders or matches text goes through here, so that all
// of it agrees: text is compared in canonical composition (NFC) by code point, walked in
// user-perceived characters (grapheme clusters), and case-mapped with the full Unicode
// mappings of the root locale.

#include <compare>
#include <functional>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

// Message text is kept as UTF-16 wherever positions matter: every range inside a body
// counts UTF-16 code units.
using U16String = std::u16string;
using U16View = std::u16string_view;

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
U16String toUtf16(std::string_view utf8);
// The same, appended to `out` (a buffer kept from one text to the next).
void appendUtf16(U16String& out, std::string_view utf8);

// UTF-16 to UTF-8; lone surrogates become U+FFFD.
std::string toUtf8(U16View utf16);
// The size in bytes of toUtf8(utf16), counted without converting.
size_t utf8ByteCount(U16View utf16);

// ---- Decoding (Text.cpp)

// Whether every byte is below 0x80; such text needs no Unicode machinery.
bool isAscii(std::string_view bytes);

// UTF-8 to UTF-16, or nothing at all when the bytes are not well-formed UTF-8.
std::optional<U16String> toUtf16Strict(std::string_view utf8);
bool isValidUtf8(std::string_view bytes);
// The bytes as well-formed UTF-8: each malformed sequence becomes U+FFFD (one for each
// maximal ill-formed subpart, as in toUtf16).
std::string toValidUtf8(std::string_view bytes);

// ---- Normalization and order (TextNormalization.cpp)

// Canonical composition. Malformed input is first repaired as by toValidUtf8.
std::string nfc(std::string_view utf8);
U16String nfc(U16View utf16);

// Text order: the NFC forms compared by code point (which is their UTF-8 byte order).
// Canonically equivalent texts are equal.
std::strong_ordering compareText(std::string_view a, std::string_view b);
bool textEqual(std::string_view a, std::string_view b);

// The key under which a text is stored in a map keyed by text: its NFC form. Two texts
// get the same key exactly when they are equal in text order, and keys sort in text order.
inline std::string textKey(std::string_view text) { return nfc(text); }

// A comparator for ordered containers of texts in text order.
struct TextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareText(a, b) < 0; }
};

// A set of texts in text order; canonically equivalent texts are one element.
using TextSet = std::set<std::string, TextLess>;

// ---- Characters (TextGraphemes.cpp)

// The boundaries of the grapheme clusters of a text, as offsets from 0 to the text's size
// (UTF-16 code units, or bytes for UTF-8), both ends included. An empty text gives {0}.
std::vector<size_t> graphemeBoundaries(U16View text);
std::vector<size_t> graphemeBoundaries(std::string_view utf8);
std::vector<U16View> graphemes(U16View text);
std::vector<std::string_view> graphemes(std::string_view utf8);
size_t graphemeCount(U16View text);
size_t graphemeCount(std::string_view utf8);
// The length (UTF-16 code units) of the first `count` characters of `text`, or the whole
// text's size when it has no more. The text is walked only as far as those characters,
// so a huge text costs what its first `count` characters do.
size_t graphemePrefixLength(U16View text, size_t count);

// ---- Emoji (TextEmoji.cpp)

// Whether a character (one grapheme cluster) is shown as an emoji picture rather than as a
// text symbol: a recommended emoji sequence (a character with U+FE0F, a keycap, a flag, a
// skin-tone sequence, a joined sequence), any character that is an emoji by default, and any
// emoji that U+FE0F, a skin tone, the keycap mark or a joiner to another emoji asks to be
// one; never one that U+FE0E asks to be text.
bool showsAsEmoji(U16View character);
// The characters of `text` that show as emoji, in order, as ranges of UTF-16 units.
std::vector<std::pair<size_t, size_t>> emojiCharacters(U16View text);

// ---- Case (TextCase.cpp): full mappings of the root locale ("ß" upper-cases to "SS").

std::string uppercased(std::string_view utf8);
std::string lowercased(std::string_view utf8);
U16String uppercased(U16View text);
U16String lowercased(U16View text);

// The first position at or after `from` where `marker`, written in lower-case ASCII,
// occurs with ASCII letters compared without case; npos when there is none.
size_t findAsciiIgnoringCase(U16View text, std::u16string_view marker, size_t from = 0);

// ---- Properties (TextProperties.cpp)

// The white-space sets. "Spaces and tabs": the Unicode space separators (category Zs)
// and U+0009, never line breaks. "White space and newlines": every separator (Z*),
// U+0009 to U+000D and U+0085, which is exactly the Unicode White_Space property.
// "Newlines": U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isSpaceOrTab(char32_t scalar);
bool isWhitespaceOrNewline(char32_t scalar);
bool isNewline(char32_t scalar);
std::string_view trimSpacesAndTabs(std::string_view utf8);
std::string_view trimWhitespaceAndNewlines(std::string_view utf8);
U16View trimSpacesAndTabs(U16View text);
U16View trimWhitespaceAndNewlines(U16View text);
// Drops the leading and trailing scalars for which `isMember` holds (malformed bytes never do).
std::string_view trimScalars(std::string_view utf8, const std::function<bool(char32_t)>& isMember);
// The lines of a text, split at every newline and joined with `separator`; empty lines
// are dropped (so a CR LF pair is one break). Nothing inside a line is trimmed.
U16String joinLines(U16View text, U16View separator);
U16View trimPunctuationAndWhitespace(U16View text);

// Scalar properties. A number has any Unicode numeric type (digits of every script,
// fractions, Roman numerals, CJK numerals); a letter has the Alphabetic property.
bool isNumber(char32_t scalar);
bool isLetter(char32_t scalar);
// Punctuation: the general categories P*.
bool isPunctuation(char32_t scalar);
// Letter case of a scalar (the Uppercase and Lowercase properties), a currency symbol
// (category Sc), and the alphanumerics: letters, marks and numbers (categories L*, M*, N*).
bool isUppercase(char32_t scalar);
bool isLowercase(char32_t scalar);
bool isCurrencySymbol(char32_t scalar);
bool isAlphanumeric(char32_t scalar);
// 0 to 9 for a decimal digit (category Nd) of any script, else nothing.
std::optional<int> decimalDigitValue(char32_t scalar);
// The numeric value when it is a whole number ("五" is 5, "½" has none), else nothing.
std::optional<int64_t> wholeNumberValue(char32_t scalar);

// The same questions of one character (a grapheme cluster): the first three look at its
// first scalar; a whole-number value exists only for a character of one scalar.
bool isNumber(U16View character);
bool isLetter(U16View character);
bool isUppercase(U16View character);
bool isLowercase(U16View character);
bool isCurrencySymbol(U16View character);
std::optional<int64_t> wholeNumberValue(U16View character);
bool isNumber(std::string_view utf8Character);
bool isLetter(std::string_view utf8Character);
std::optional<int64_t> wholeNumberValue(std::string_view utf8Character);

}  // namespace ostrel
