#include "ostrelkit/archives/AttributedBody.h"

#include <cstring>

namespace ostrel {
namespace {

constexpr char nsString[] = "NSString";              // 8 bytes
constexpr char nsMutableString[] = "NSMutableString";  // 15 bytes

// The bytes of the archived string that the scan finds, not yet checked as UTF-8.
std::optional<std::string_view> stringBytes(std::span<const uint8_t> blob)
{
    const size_t n = blob.size();
    if (n < 17 || n > static_cast<size_t>(INT32_MAX))
        return std::nullopt;
    const uint8_t* bytes = blob.data();

    for (size_t i = 16; i < n; ++i) {
        // Only the two class-name lengths can start a match, and both names begin with
        // 'N': memchr skips to the next 'N', keeping the scan at memory speed.
        const void* name = i + 1 < n ? std::memchr(bytes + i + 1, 'N', n - i - 1) : nullptr;
        if (!name)
            break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(name) - bytes) - 1;
        const uint8_t byte = bytes[i];
        size_t p;
        if (byte == 8 && i + 9 <= n && std::memcmp(bytes + i + 1, nsString, 8) == 0)
            p = i + 9;
        else if (byte == 15 && i + 16 <= n && std::memcmp(bytes + i + 1, nsMutableString, 15) == 0)
            p = i + 16;
        else
            continue;
        // The class version at p may be anything; then a class reference and a new type
        // string of length one holding '+'.
        if (p + 5 > n || bytes[p + 1] < 0x92 || bytes[p + 2] != 0x84 || bytes[p + 3] != 0x01 || bytes[p + 4] != 0x2B)
            continue;

        const size_t q = p + 5;
        if (q >= n)
            return std::nullopt;
        size_t length, start;
        if (bytes[q] == 0x82) {
            if (q + 5 > n)
                return std::nullopt;
            length = static_cast<size_t>(bytes[q + 1]) | static_cast<size_t>(bytes[q + 2]) << 8 |
                     static_cast<size_t>(bytes[q + 3]) << 16 | static_cast<size_t>(bytes[q + 4]) << 24;
            start = q + 5;
        } else if (bytes[q] == 0x81) {
            if (q + 3 > n)
                return std::nullopt;
            length = static_cast<size_t>(bytes[q + 1]) | static_cast<size_t>(bytes[q + 2]) << 8;
            start = q + 3;
        } else if (bytes[q] >= 0x80) {
            return std::nullopt;
        } else {
            length = bytes[q];
            start = q + 1;
        }
        if (length > n - start)
            return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(bytes + start), length);
    }
    return std::nullopt;
}

}  // namespace

std::optional<U16String> AttributedBody::plainText(std::span<const uint8_t> blob)
{
    if (const auto bytes = stringBytes(blob))
        return toUtf16Strict(*bytes);
    return std::nullopt;
}

std::optional<std::string> AttributedBody::plainTextUtf8(std::span<const uint8_t> blob)
{
    if (const auto bytes = plainTextUtf8View(blob))
        return std::string(*bytes);
    return std::nullopt;
}

std::optional<std::string_view> AttributedBody::plainTextUtf8View(std::span<const uint8_t> blob)
{
    if (const auto bytes = stringBytes(blob); bytes && isValidUtf8(*bytes))
        return bytes;
    return std::nullopt;
}

}  // namespace ostrel
