#pragma once

// Hexadecimal digits, read and written, for the kit's identifiers, digests and escapes.

#include <cstdint>
#include <string>

namespace ostrel {

// The value of one hexadecimal digit in either letter case, or -1 for any other character.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends the two lower-case hexadecimal digits of a byte.
inline void appendHexByte(std::string& out, uint8_t byte)
{
    static constexpr char digits[] = "0123456789abcdef";
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
}

}  // namespace ostrel
