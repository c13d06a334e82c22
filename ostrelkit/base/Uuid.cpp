/*
 * Makes random 128-bit identifiers with OpenSSL and converts them to and from text. Parsing and
 * writing agree on the layout of 32 hex digits and four dashes.
 */
#include "ostrelkit/base/Uuid.h"

#include "ostrelkit/base/Hex.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace ostrel {
namespace {

bool isDashPosition(size_t index) { return index == 8 || index == 13 || index == 18 || index == 23; }

}  // namespace

Uuid Uuid::random()
{
    Uuid uuid;
    if (RAND_bytes(uuid.bytes_.data(), static_cast<int>(uuid.bytes_.size())) != 1)
        throw std::runtime_error("The system's random source failed to make an identifier.");
    // The upper four bits of byte 6 become the version, so 0xE7 turns into 0x47; the top two bits
    // of byte 8 become the variant, so 0xFF turns into 0xBF.
    uuid.bytes_[6] = static_cast<uint8_t>((uuid.bytes_[6] & 0x0F) | 0x40);
    uuid.bytes_[8] = static_cast<uint8_t>((uuid.bytes_[8] & 0x3F) | 0x80);
    return uuid;
}

std::optional<Uuid> Uuid::fromText(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Uuid uuid;
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexDigitValue(text[i]);
        // Digit groups have even lengths, so a pair does not straddle a dash, and `i + 1` is at
        // most 35.
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        uuid.bytes_[byte++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    return uuid;
}

std::string Uuid::text() const
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        // Bytes 4, 6, 8 and 10 begin at characters 8, 13, 18 and 23 once the dashes are written.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(hex[bytes_[i] >> 4]);
        text.push_back(hex[bytes_[i] & 0x0F]);
    }
    return text;
}

}  // namespace ostrel
