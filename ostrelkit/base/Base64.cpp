/*
 * Converts between bytes and Base64 text, three bytes to four characters, through a 24-bit group.
 * Encoding indexes the alphabet directly, and decoding uses a reverse table built from it at
 * compile time, so the two cannot disagree.
 */
#include "ostrelkit/base/Base64.h"

#include <algorithm>
#include <array>

namespace ostrel {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet, '=' included, map to -1, which is why the element type is
// signed.
constexpr std::array<int8_t, 256> decodingTable()
{
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto table = decodingTable();

}  // namespace

std::optional<std::vector<uint8_t>> Base64::decode(std::string_view text)
{
    // Empty text passes and decodes to an empty vector, not to a failure.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // '=' may only end the text: "xx==" or "xxx=".
        size_t padding = 0;
        // Only padding recognized here skips the table; an '=' elsewhere is looked up and
        // rejected.
        if (last && text[i + 3] == '=')
            padding = text[i + 2] == '=' ? 2 : 1;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            int8_t value = 0;
            if (k < 4 - padding) {
                value = table[static_cast<uint8_t>(text[i + k])];
                if (value < 0)
                    return std::nullopt;
            }
            // Padding shifts in zeros: TWE= has the values 19, 22 and 4, giving the group 0x4D6100
            // and the bytes 4D 61.
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        out.push_back(static_cast<uint8_t>(group >> 16));
        if (padding < 2)
            out.push_back(static_cast<uint8_t>(group >> 8));
        if (padding < 1)
            out.push_back(static_cast<uint8_t>(group));
    }
    return out;
}

std::string Base64::encode(std::span<const uint8_t> bytes)
{
    std::string out;
    // Rounds up to whole groups, so 4 bytes reserve 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t count = std::min<size_t>(3, bytes.size() - i);
        // A single byte 4D gives the group 0x4D0000, whose top sextets 19 and 16 make TQ==.
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (count > 1)
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (count > 2)
            group |= bytes[i + 2];
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out.push_back(count > 1 ? alphabet[(group >> 6) & 63] : '=');
        out.push_back(count > 2 ? alphabet[group & 63] : '=');
    }
    return out;
}

}  // namespace ostrel
