/*
 * Walks UTF-8 text in user-perceived characters, classifies them by Unicode properties, and
 * changes case or composes text. Pure ASCII takes a short path that needs no ICU service; other
 * text is converted to UTF-16 for ICU and back again, which turns malformed bytes into U+FFFD. The
 * classifiers work on the Character values that forEachCharacter hands to its visitor, and
 * lowercaseKey finishes with nfc so that its keys compare equal byte by byte.
 */
#include "ostrelkit/HandleNormalizerCharacters.h"

#include "ostrelkit/Text.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ostrel::handles {
namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Gives null when ICU cannot create the iterator. The initializer runs once per thread, so a
// failure lasts for that thread and callers must handle null.
icu::BreakIterator* characterIterator()
{
    // Creating a break iterator loads rule data; one per thread is reused.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

std::string fromUnicodeString(const icu::UnicodeString& text)
{
    return toUtf8(U16View(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<size_t>(text.length())));
}

icu::UnicodeString toUnicodeString(std::string_view utf8)
{
    const U16String utf16 = toUtf16(utf8);
    return icu::UnicodeString(utf16.data(), static_cast<int32_t>(utf16.size()));
}

}  // namespace

// The text of a Character is valid only during the visit: outside ASCII it points into a string
// local to the loop. The visitor must not walk another non-ASCII text on the same thread, as both
// walks would share one iterator.
void forEachCharacter(std::string_view utf8, const std::function<bool(const Character&)>& visit)
{
    if (isAscii(utf8)) {
        // In ASCII every byte is a character of its own except CR LF, which is one.
        for (size_t i = 0; i < utf8.size(); ++i) {
            // "a\r\nb" gives three visits, and the middle one is two bytes long and not a single
            // scalar.
            const bool crlf = utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n';
            const Character character{utf8.substr(i, crlf ? 2 : 1), static_cast<unsigned char>(utf8[i]), !crlf};
            if (crlf)
                ++i;
            if (!visit(character))
                return;
        }
        return;
    }
    const U16String utf16 = toUtf16(utf8);
    icu::BreakIterator* iterator = characterIterator();
    const icu::UnicodeString alias(false, utf16.data(), static_cast<int32_t>(utf16.size()));
    if (iterator)
        iterator->setText(alias);
    const auto length = static_cast<int32_t>(utf16.size());
    int32_t start = 0;
    while (start < length) {
        // Without an iterator the walk goes by code point, so a combining mark then becomes a
        // character of its own.
        int32_t end = iterator ? iterator->following(start) : start + U16_LENGTH(alias.char32At(start));
        // DONE or a boundary that does not advance takes the rest as one character, so the loop
        // always ends.
        if (end == icu::BreakIterator::DONE || end <= start)
            end = length;
        const UChar32 first = alias.char32At(start);
        const std::string text = toUtf8(U16View(utf16).substr(static_cast<size_t>(start),
                                                              static_cast<size_t>(end - start)));
        // An emoji of two code units whose first code point also needs two is a single scalar; e
        // followed by U+0301 spans two units against one and is not.
        if (!visit(Character{text, first, end - start == U16_LENGTH(first)}))
            return;
        start = end;
    }
}

// A digit with a combining mark is refused here, although isNumber accepts it by its first code
// point.
int wholeDigitValue(const Character& character)
{
    if (!character.singleScalar)
        return -1;
    const double value = u_getNumericValue(character.first);
    // One half has the value 0.5 and fails the floor test; a circled ten has the value 10 and is
    // out of range.
    if (value == U_NO_NUMERIC_VALUE || value < 0 || value > 9 || std::floor(value) != value)
        return -1;
    return static_cast<int>(value);
}

bool isNumber(const Character& character)
{
    return u_getIntPropertyValue(character.first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetter(const Character& character)
{
    return u_hasBinaryProperty(character.first, UCHAR_ALPHABETIC);
}

// Composing comes last, because lower-casing keeps decomposed letters apart: A followed by U+0308
// and the single letter Ä both end as ä. ASCII is in NFC already and skips that step.
std::string lowercaseKey(std::string_view utf8)
{
    if (isAscii(utf8)) {
        std::string lowered(utf8);
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return lowered;
    }
    icu::UnicodeString text = toUnicodeString(utf8);
    text.toLower(icu::Locale::getRoot());
    return nfc(fromUnicodeString(text));
}

// The result can be longer than the input, as ß becomes SS, and unlike lowercaseKey it is not
// composed afterwards.
std::string uppercased(std::string_view utf8)
{
    if (isAscii(utf8)) {
        std::string upper(utf8);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return upper;
    }
    icu::UnicodeString text = toUnicodeString(utf8);
    text.toUpper(icu::Locale::getRoot());
    return fromUnicodeString(text);
}

std::string nfc(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    const icu::UnicodeString text = toUnicodeString(utf8);
    // If ICU offers no normalizer, the text comes back uncomposed; the status is checked before
    // the pointer is used.
    if (U_FAILURE(status))
        return fromUnicodeString(text);
    const icu::UnicodeString normalized = normalizer->normalize(text, status);
    return fromUnicodeString(U_SUCCESS(status) ? normalized : text);
}

}  // namespace ostrel::handles
