/*
 * Decodes vCard property values with functions that share no state and return new strings or
 * vectors. The transfer decoders yield bytes, toUtf8 turns bytes of a given character set into
 * UTF-8, and the text functions resolve backslash escapes. decodeDataUri hands base64 payloads to
 * decodeBase64. splitComponents unescapes the pieces itself, so its input must still carry its
 * escapes.
 */
#include "ostrelkit/contacts/VCardValues.h"

#include "ostrelkit/base/Hex.h"
#include "ostrelkit/base/Text.h"

#include <unicode/unistr.h>

#include <algorithm>

namespace ostrel::vcard {
namespace {

// The three ranges follow on from one another: 'A' gives 0, 'a' gives 26 and '0' gives 52. Padding
// and white space give -1 like any stranger, so the caller has to deal with them first.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The size test must come first, because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

bool isAscii(std::string_view text)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string decodeQuotedPrintable(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // The bounds test comes before the two digit reads, so an "=" near the end is copied as it
        // stands.
        if (value[i] == '=' && i + 2 < value.size() && hexDigitValue(value[i + 1]) >= 0 && hexDigitValue(value[i + 2]) >= 0) {
            // "=C3" becomes 12 * 16 + 3 = 195, one byte of the encoded character set and not yet
            // text.
            out.push_back(static_cast<char>(hexDigitValue(value[i + 1]) * 16 + hexDigitValue(value[i + 2])));
            i += 2;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view value)
{
    std::vector<uint8_t> out;
    // The division rounds down, so the extra 3 covers an unfinished group: 6 characters reserve 6
    // bytes and yield 4.
    out.reserve(value.size() / 4 * 3 + 3);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : value) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=')
            break;
        const int v = base64Value(c);
        if (v < 0)
            return std::nullopt;
        // bits holds the count bits not yet written. For "TWE=", T and W (19, 22) make 1238 with
        // 12 bits: 1238 >> 4 writes 77 and leaves 6. E (4) makes 388 with 10 bits: 388 >> 2 writes
        // 97.
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
            // Clearing the written bits keeps the value within 12 bits after the next shift,
            // however long the input is.
            bits &= (1u << count) - 1;
        }
    }
    return out;
}

std::optional<std::vector<uint8_t>> decodeDataUri(std::string_view value)
{
    if (value.size() < 5 || !equalsIgnoringCase(value.substr(0, 5), "data:"))
        return std::nullopt;
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    // The first five characters hold no comma, so comma - 5 cannot wrap. In
    // "data:image/png;base64,TWE=" the comma is at 21 and the header is the 16 characters
    // "image/png;base64".
    const std::string_view header = value.substr(5, comma - 5);
    const std::string_view payload = value.substr(comma + 1);
    // The marker counts only at the very end of the header; otherwise the payload is
    // percent-decoded.
    if (header.size() >= 7 && equalsIgnoringCase(header.substr(header.size() - 7), ";base64"))
        return decodeBase64(payload);
    std::vector<uint8_t> out;
    out.reserve(payload.size());
    for (size_t i = 0; i < payload.size(); ++i) {
        if (payload[i] == '%' && i + 2 < payload.size() && hexDigitValue(payload[i + 1]) >= 0 &&
            hexDigitValue(payload[i + 2]) >= 0) {
            out.push_back(static_cast<uint8_t>(hexDigitValue(payload[i + 1]) * 16 + hexDigitValue(payload[i + 2])));
            i += 2;
        } else {
            out.push_back(static_cast<uint8_t>(payload[i]));
        }
    }
    return out;
}

std::string toUtf8(std::string_view bytes, std::string_view charset)
{
    const bool utf8 = charset.empty() || equalsIgnoringCase(charset, "UTF-8") || equalsIgnoringCase(charset, "UTF8");
    // ASCII bytes are already valid UTF-8, so the trip through UTF-16 can be skipped.
    if (utf8 && isAscii(bytes))
        return std::string(bytes);
    if (!utf8) {
        // ICU takes a null-terminated name, which a string_view does not promise.
        const std::string name(charset);
        const icu::UnicodeString converted(bytes.data(), static_cast<int32_t>(bytes.size()), name.c_str());
        // A bogus string means that ICU could not convert, for instance for a name it does not
        // know; the bytes are then read as UTF-8 below.
        if (!converted.isBogus())
            return ostrel::toUtf8(U16View(reinterpret_cast<const char16_t*>(converted.getBuffer()),
                                          static_cast<size_t>(converted.length())));
    }
    return ostrel::toUtf8(toUtf16(bytes));
}

std::string unescapeText(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept; this test also keeps the
        // read of the next character in range.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        // Taking both characters in one step keeps an escaped backslash from escaping what
        // follows: two backslashes and an n give a backslash and an n, not a line feed.
        const char next = value[++i];
        if (next == 'n' || next == 'N') {
            out.push_back('\n');
        } else if (next == ',' || next == ';' || next == '\\') {
            out.push_back(next);
        } else {
            out.push_back('\\');
            out.push_back(next);
        }
    }
    return out;
}

std::vector<std::string> splitComponents(std::string_view value)
{
    std::vector<std::string> components;
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;  // an escaped character never splits
        } else if (value[i] == ';') {
            // Splitting comes before unescaping, while "\;" can still be told from ";": "a\;b;c"
            // gives "a;b" and "c".
            components.push_back(unescapeText(value.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last piece is added even when empty, so "a;" gives two components and an empty value
    // gives one.
    components.push_back(unescapeText(value.substr(std::min(start, value.size()))));
    return components;
}

}  // namespace ostrel::vcard
