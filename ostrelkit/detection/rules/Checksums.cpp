// The check-digit and structure tests the rule groups put their candidates through. Each
// reads only its argument, allocates nothing and answers false for an input of the wrong
// length or with a character it cannot use.

#include "ostrelkit/detection/rules/DetectorScan.h"
#include "ostrelkit/detection/AsciiUnits.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ostrel {
namespace {

// The multiplication table of the dihedral group D5 and the permutation table of the
// Verhoeff check, as Verhoeff published them; row i of the permutation is the first row
// applied i times.
constexpr uint8_t verhoeffD[10][10] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 0, 6, 7, 8, 9, 5}, {2, 3, 4, 0, 1, 7, 8, 9, 5, 6},
    {3, 4, 0, 1, 2, 8, 9, 5, 6, 7}, {4, 0, 1, 2, 3, 9, 5, 6, 7, 8}, {5, 9, 8, 7, 6, 0, 4, 3, 2, 1},
    {6, 5, 9, 8, 7, 1, 0, 4, 3, 2}, {7, 6, 5, 9, 8, 2, 1, 0, 4, 3}, {8, 7, 6, 5, 9, 3, 2, 1, 0, 4},
    {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
};
constexpr uint8_t verhoeffP[8][10] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 5, 7, 6, 2, 8, 3, 0, 9, 4}, {5, 8, 0, 3, 7, 9, 6, 1, 4, 2},
    {8, 9, 1, 6, 0, 4, 3, 5, 2, 7}, {9, 4, 5, 3, 1, 2, 6, 8, 7, 0}, {4, 2, 8, 6, 5, 7, 3, 9, 0, 1},
    {2, 7, 9, 3, 8, 0, 6, 4, 1, 5}, {7, 0, 4, 6, 9, 1, 3, 2, 5, 8},
};

// The codice fiscale's values of a character at an odd position (counting from 1), by
// letter; a digit takes the value of the letter with its index.
constexpr uint8_t fiscalOddValues[26] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                         20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};

constexpr uint16_t maestroPrefixes[] = {5018, 5020, 5038, 5893, 6304, 6759, 6761, 6762, 6763};

bool isAsciiUpper(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z';
}

char16_t asciiUpper(char16_t unit)
{
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
}

// The weighted sum of `digits` with weights from `first` down by one.
int weightedDown(std::span<const uint8_t> digits, int first)
{
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i)
        sum += digits[i] * (first - static_cast<int>(i));
    return sum;
}

// A run of ASCII digits as a number; nothing when empty, not all digits, or too long.
std::optional<uint64_t> decimalValue(U16View text)
{
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    uint64_t value = 0;
    for (const char16_t unit : text) {
        if (!isAsciiDigit(unit))
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(unit - u'0');
    }
    return value;
}

}  // namespace

DetectorScan::Digits DetectorScan::digitsOf(IntRange range) const
{
    Digits digits;
    const auto size = static_cast<int64_t>(ns.size());
    for (int64_t i = std::max<int64_t>(range.lower, 0); i < std::min(range.upper, size); ++i)
        if (isAsciiDigit(ns[static_cast<size_t>(i)]))
            digits.push_back(static_cast<uint8_t>(ns[static_cast<size_t>(i)] - u'0'));
    return digits;
}

bool DetectorScan::luhn(std::span<const uint8_t> digits)
{
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[digits.size() - 1 - i];
        sum += i % 2 == 0 ? d : (d < 5 ? 2 * d : 2 * d - 9);
    }
    return sum % 10 == 0;
}

bool DetectorScan::issuerAccepts(std::span<const uint8_t> digits)
{
    const size_t n = digits.size();
    if (n < 4)
        return false;
    const int p1 = digits[0];
    const int p2 = p1 * 10 + digits[1];
    const int p3 = p2 * 10 + digits[2];
    const int p4 = p3 * 10 + digits[3];
    const auto lengths = [n](size_t low, size_t high) { return n >= low && n <= high; };
    if (p1 == 4)
        return n == 13 || n == 16 || n == 19;
    if ((p2 >= 51 && p2 <= 55) || (p4 >= 2221 && p4 <= 2720))
        return n == 16;
    if (p2 == 34 || p2 == 37)
        return n == 15;
    if (p4 == 6011 || (p3 >= 644 && p3 <= 649) || p2 == 65 || (p4 >= 3528 && p4 <= 3589))
        return lengths(16, 19);
    if ((p3 >= 300 && p3 <= 305) || p4 == 3095)
        return lengths(14, 19);
    if (p2 == 36 || p2 == 38 || p2 == 39)
        return lengths(14, 19);
    if (p2 == 62 || p2 == 81)
        return lengths(16, 19);
    if (std::find(std::begin(maestroPrefixes), std::end(maestroPrefixes), p4) != std::end(maestroPrefixes))
        return lengths(12, 19);
    if (p4 >= 2200 && p4 <= 2204)
        return lengths(16, 19);
    if (p4 == 9792)
        return n == 16;
    return false;
}

bool DetectorScan::ssnShape(int64_t area, int64_t group, int64_t serial)
{
    if (area == 0 || group == 0 || serial == 0 || area == 666)
        return false;
    if (area < 900)
        return true;
    // Individual taxpayer numbers share the 900s with groups of their own.
    return (group >= 50 && group <= 65) || (group >= 70 && group <= 88) || (group >= 90 && group <= 92) ||
           (group >= 94 && group <= 99);
}

bool DetectorScan::mod97(U16View text)
{
    if (text.empty())
        return false;
    // The country code and check digits go to the end; letters count 10 (A) to 35 (Z).
    const size_t head = std::min<size_t>(4, text.size());
    int remainder = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        const char16_t unit = text[(k + head) % text.size()];
        if (isAsciiDigit(unit))
            remainder = (remainder * 10 + (unit - u'0')) % 97;
        else if (isAsciiUpper(unit))
            remainder = (remainder * 100 + (unit - u'A' + 10)) % 97;
        else
            return false;
    }
    return remainder == 1;
}

bool DetectorScan::abaRouting(std::span<const uint8_t> d)
{
    if (d.size() != 9)
        return false;
    return (3 * (d[0] + d[3] + d[6]) + 7 * (d[1] + d[4] + d[7]) + (d[2] + d[5] + d[8])) % 10 == 0;
}

bool DetectorScan::tfnValid(std::span<const uint8_t> digits)
{
    static constexpr int weights[] = {1, 4, 3, 7, 5, 8, 6, 9, 10};
    if (digits.size() != 9)
        return false;
    int sum = 0;
    for (size_t i = 0; i < 9; ++i)
        sum += digits[i] * weights[i];
    return sum % 11 == 0;
}

bool DetectorScan::verhoeff(std::span<const uint8_t> digits)
{
    int c = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        const uint8_t digit = digits[digits.size() - 1 - i];
        if (digit > 9)
            return false;
        c = verhoeffD[c][verhoeffP[i % 8][digit]];
    }
    return c == 0;
}

bool DetectorScan::cpfValid(std::span<const uint8_t> d)
{
    if (d.size() != 11 || std::all_of(d.begin(), d.end(), [&](uint8_t x) { return x == d[0]; }))
        return false;
    const int first = (10 * weightedDown(d.first(9), 10)) % 11 % 10;
    const int second = (10 * weightedDown(d.first(10), 11)) % 11 % 10;
    return first == d[9] && second == d[10];
}

bool DetectorScan::nhsValid(std::span<const uint8_t> d)
{
    if (d.size() != 10)
        return false;
    const int r = weightedDown(d.first(9), 10) % 11;
    if (r == 1)
        return false;
    return d[9] == (r == 0 ? 0 : 11 - r);
}

bool DetectorScan::nirValid(U16View text)
{
    U16String compact;
    for (const char16_t unit : text)
        if (unit != u' ')
            compact.push_back(asciiUpper(unit));
    // Corsica's departments 2A and 2B count as 19 and 18 in the key.
    U16String keyed;
    for (size_t i = 0; i < compact.size(); ++i) {
        if (compact[i] == u'2' && i + 1 < compact.size() && (compact[i + 1] == u'A' || compact[i + 1] == u'B')) {
            keyed += compact[i + 1] == u'A' ? u"19" : u"18";
            ++i;
        } else {
            keyed.push_back(compact[i]);
        }
    }
    if (keyed.size() != 15)
        return false;
    const auto number = decimalValue(U16View(keyed).substr(0, 13));
    const auto key = decimalValue(U16View(keyed).substr(13));
    return number && key && 97 - *number % 97 == *key;
}

bool DetectorScan::dniLetterValid(U16View prefix, U16View number, U16View letter)
{
    static constexpr std::u16string_view letters = u"TRWAGMYFPDXBNJZSQVHLCKE";
    if (prefix.size() > 1 || letter.size() != 1 || number.size() < 7 || number.size() > 8)
        return false;
    U16String whole;
    if (!prefix.empty()) {
        const char16_t mapped = asciiUpper(prefix[0]);
        if (mapped < u'X' || mapped > u'Z')
            return false;
        whole.push_back(static_cast<char16_t>(u'0' + (mapped - u'X')));
    }
    whole += number;
    const auto value = decimalValue(whole);
    return value && letters[*value % 23] == asciiUpper(letter[0]);
}

bool DetectorScan::codiceFiscaleValid(U16View text)
{
    if (text.size() != 16)
        return false;
    std::array<int, 16> values{};
    for (size_t i = 0; i < 16; ++i) {
        const char16_t unit = asciiUpper(text[i]);
        if (isAsciiUpper(unit))
            values[i] = unit - u'A';
        else if (isAsciiDigit(unit) && i < 15)
            values[i] = unit - u'0';
        else
            return false;
    }
    int sum = 0;
    for (size_t i = 0; i < 15; ++i)
        sum += i % 2 == 0 ? fiscalOddValues[values[i]] : values[i];
    return sum % 26 == values[15];
}

}  // namespace ostrel
