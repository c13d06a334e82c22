#include "ostrelkit/base/Text.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace ostrel {

U16String toUtf16(std::string_view utf8)
{
    U16String out;
    out.reserve(utf8.size());
    appendUtf16(out, utf8);
    return out;
}

void appendUtf16(U16String& out, std::string_view utf8)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {  // the common case, without the macro
            out.push_back(static_cast<char16_t>(bytes[i++]));
            continue;
        }
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        if (U_IS_BMP(c)) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
}

std::string toUtf8(U16View utf16)
{
    // Transcripts run to tens of megabytes: the exact length first, then the bytes
    // written in place.
    const char16_t* units = utf16.data();
    const size_t length = utf16.size();
    size_t bytes = 0;
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (U16_IS_LEAD(unit) && i + 1 < length && U16_IS_TRAIL(units[i + 1])) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;  // the rest of the BMP, and a lone surrogate, which becomes U+FFFD
        }
    }
    std::string out(bytes, '\0');
    auto* written = reinterpret_cast<uint8_t*>(out.data());
    int32_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {  // the common case, without the macro
            written[n++] = static_cast<uint8_t>(unit);
            continue;
        }
        UChar32 c = unit;
        if (U16_IS_SURROGATE(unit)) {
            if (U16_IS_LEAD(unit) && i + 1 < length && U16_IS_TRAIL(units[i + 1])) {
                c = U16_GET_SUPPLEMENTARY(unit, units[i + 1]);
                ++i;
            } else {
                c = 0xFFFD;
            }
        }
        U8_APPEND_UNSAFE(written, n, c);  // c is a valid scalar value here
    }
    return out;
}

size_t utf8ByteCount(U16View utf16)
{
    size_t bytes = 0;
    const size_t length = utf16.size();
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = utf16[i];
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (U16_IS_LEAD(unit) && i + 1 < length && U16_IS_TRAIL(utf16[i + 1])) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;  // a scalar of the basic plane, or a lone surrogate written as U+FFFD
    }
    return bytes;
}

}  // namespace ostrel

namespace ostrel {

std::optional<U16String> toUtf16Strict(std::string_view utf8)
{
    if (!isValidUtf8(utf8))
        return std::nullopt;
    return toUtf16(utf8);
}

bool isValidUtf8(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    while (i < length) {
        if (data[i] < 0x80) {  // the common case, without the macro
            ++i;
            // Then eight bytes at a time while they are all ASCII.
            uint64_t word;
            while (i + 8 <= length && (std::memcpy(&word, data + i, 8), (word & 0x8080808080808080ULL) == 0))
                i += 8;
            continue;
        }
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string toValidUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return toUtf8(toUtf16(bytes));
}

bool isAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace ostrel
