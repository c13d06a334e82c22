/*
 * Recovers the text of a serialized attributed string by scanning its bytes instead of parsing its
 * structure. The scan only moves forward: class name, 0x2B marker, length prefix, then UTF-8 that
 * is converted to UTF-16. A missing step, or text of nothing but whitespace, gives no result. Text
 * that breaks off early is still returned, with a flag saying whether the declared length was
 * decoded in full.
 */
#include "ostrelkit/archives/AttributedBody.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {
constexpr char stringClassName[] = "NSString";
}  // namespace

std::optional<AttributedBody::Salvaged> AttributedBody::salvage(std::span<const uint8_t> blob)
{
    const size_t n = blob.size();
    // U8_NEXT below works with int32_t offsets, so a larger blob could not be indexed.
    if (n <= 8 || n > static_cast<size_t>(INT32_MAX))
        return std::nullopt;
    const uint8_t* bytes = blob.data();

    size_t s = 0;
    bool found = false;
    for (size_t i = 0; i + 8 <= n; ++i) {
        if (std::memcmp(bytes + i, stringClassName, 8) == 0) {
            s = i + 8;
            found = true;
            break;
        }
    }
    if (!found || s >= n)
        return std::nullopt;

    size_t q = 0;
    found = false;
    for (size_t i = s; i < n && i < s + 16; ++i) {
        if (bytes[i] == 0x2B) {
            q = i + 1;
            found = true;
            break;
        }
    }
    if (!found || q >= n)
        return std::nullopt;

    // A byte under 0x80 is the length itself; 0x81 and 0x82 announce two or four little-endian
    // bytes. For example, 81 2C 01 declares 300 bytes and the text starts three bytes after q.
    size_t declared, start;
    if (bytes[q] == 0x82) {
        if (q + 4 >= n)
            return std::nullopt;
        declared = static_cast<size_t>(bytes[q + 1]) | static_cast<size_t>(bytes[q + 2]) << 8 |
                   static_cast<size_t>(bytes[q + 3]) << 16 | static_cast<size_t>(bytes[q + 4]) << 24;
        start = q + 5;
    } else if (bytes[q] == 0x81) {
        if (q + 2 >= n)
            return std::nullopt;
        declared = static_cast<size_t>(bytes[q + 1]) | static_cast<size_t>(bytes[q + 2]) << 8;
        start = q + 3;
    } else if (bytes[q] >= 0x80) {
        return std::nullopt;
    } else {
        declared = bytes[q];
        start = q + 1;
    }
    // Clamps to the blob without overflowing: with n 100, start 90 and 300 declared, end is 100.
    const size_t end = start + std::min(declared, n - std::min(start, n));

    // Scalar by scalar, stopping at the first invalid or incomplete sequence.
    U16String text;
    const auto limit = static_cast<int32_t>(end);
    auto i = static_cast<int32_t>(std::min(start, end));
    size_t decodedBytes = 0;
    bool hasContent = false;
    while (i < limit) {
        const int32_t before = i;
        UChar32 c;
        U8_NEXT(bytes, i, limit, c);
        if (c < 0)
            break;
        decodedBytes += static_cast<size_t>(i - before);
        if (!isWhitespaceOrNewline(static_cast<char32_t>(c)))
            hasContent = true;
        if (U_IS_BMP(c)) {
            text.push_back(static_cast<char16_t>(c));
        } else {
            text.push_back(U16_LEAD(c));
            text.push_back(U16_TRAIL(c));
        }
    }
    if (!hasContent)
        return std::nullopt;
    return Salvaged{std::move(text), decodedBytes == declared};
}

}  // namespace ostrel
