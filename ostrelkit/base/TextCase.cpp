/*
 * Changes the letter case of text under ICU's root locale, so the result does not follow the
 * user's language settings, and searches UTF-16 text for an ASCII marker. Pure ASCII is mapped
 * byte by byte; other UTF-8 is converted to UTF-16, mapped there by ICU and converted back.
 */
#include "ostrelkit/base/Text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace ostrel {
namespace {

icu::UnicodeString fromUtf16(U16View text)
{
    return icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()));
}

U16String toU16String(const icu::UnicodeString& text)
{
    return U16String(text.getBuffer(), static_cast<size_t>(text.length()));
}

}  // namespace

// UTF-8 goes through UTF-16 with the same repair as toUtf16, so malformed input
// case-maps like its U+FFFD form.
std::string uppercased(std::string_view utf8)
{
    if (isAscii(utf8)) {
        std::string mapped(utf8);
        for (char& c : mapped)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return mapped;
    }
    return toUtf8(uppercased(toUtf16(utf8)));
}

std::string lowercased(std::string_view utf8)
{
    if (isAscii(utf8)) {
        std::string mapped(utf8);
        for (char& c : mapped)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return mapped;
    }
    return toUtf8(lowercased(toUtf16(utf8)));
}

U16String uppercased(U16View text)
{
    // The result can be longer than the input, since full case mapping turns "ß" into "SS";
    // offsets into the old text do not carry over.
    icu::UnicodeString mapped = fromUtf16(text);
    mapped.toUpper(icu::Locale::getRoot());
    return toU16String(mapped);
}

U16String lowercased(U16View text)
{
    icu::UnicodeString mapped = fromUtf16(text);
    mapped.toLower(icu::Locale::getRoot());
    return toU16String(mapped);
}

// Just the text is folded, so `marker` has to be given in lower case. The result is an offset in
// code units, and an empty marker matches at `from` if that lies within the text.
size_t findAsciiIgnoringCase(U16View text, std::u16string_view marker, size_t from)
{
    for (size_t i = from; i + marker.size() <= text.size(); ++i) {
        size_t k = 0;
        for (; k < marker.size(); ++k) {
            char16_t unit = text[i + k];
            if (unit >= u'A' && unit <= u'Z')
                unit |= 0x20;
            if (unit != marker[k])
                break;
        }
        if (k == marker.size())
            return i;
    }
    return U16View::npos;
}

}  // namespace ostrel
