/*
 * Turns the characters of a type encoding into Type values: one code at a time, or the opening
 * bracket and count of a fixed-size array.
 */
#include "typedstream/Type.h"

#include <limits>

namespace ostrel::typedstream {

Type Type::fromCharacter(uint8_t character)
{
    switch (character) {
    case '+':
        return of(Kind::utf8String);
    case '*':
        return of(Kind::embeddedData);
    case '@':
        return of(Kind::object);
    case 'c':
    case 'i':
    case 'l':
    case 'q':
    case 's':
        return of(Kind::signedInt);
    case 'C':
    case 'I':
    case 'L':
    case 'Q':
    case 'S':
        return of(Kind::unsignedInt);
    case 'f':
        return of(Kind::float_);
    case 'd':
        return of(Kind::double_);
    default:
        return unknown(character);
    }
}

std::optional<std::pair<std::vector<Type>, size_t>> Type::getArrayLength(std::span<const uint8_t> types)
{
    if (types.size() < 2 || types[0] != '[')
        return std::nullopt;
    int64_t count = 0;
    size_t index = 1;
    for (; index < types.size() && types[index] >= '0' && types[index] <= '9'; ++index) {
        const int digit = types[index] - '0';
        // Tested before multiplying, since signed overflow is undefined.
        if (count > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return std::nullopt;  // a count this large is outside the format
        count = count * 10 + digit;
    }
    // Refuses a zero count and a bracket with no digits after it.
    if (count < 1)
        return std::nullopt;
    // The index is that of the first byte after the digits: "[12c]" gives array(12) and 3, leaving
    // the element type to the caller.
    return std::pair{std::vector<Type>{array(count)}, index};
}

}  // namespace ostrel::typedstream
