#pragma once

// Character-level helpers of handle normalization. Handles are walked in user-perceived
// characters (extended grapheme clusters): a digit followed by a combining mark is one
// character that is not a digit.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ostrel::handles {

struct Character {
    std::string_view text;  // its UTF-8 bytes (malformed input reads as U+FFFD)
    int32_t first = 0;      // its first code point
    bool singleScalar = false;
};

// Calls `visit` for every character of `utf8` in order until it returns false.
void forEachCharacter(std::string_view utf8, const std::function<bool(const Character&)>& visit);

// The value 0 to 9 of a one-scalar character whose numeric value is that whole number
// (decimal digits of any script, superscripts, circled digits…), else -1.
int wholeDigitValue(const Character& character);

// Whether the character counts as a number: its first code point has a numeric type.
bool isNumber(const Character& character);

// Whether the character counts as a letter: its first code point is alphabetic.
bool isLetter(const Character& character);

// Full Unicode lower case with the root locale, then NFC.
std::string lowercaseKey(std::string_view utf8);

// Full Unicode upper case with the root locale.
std::string uppercased(std::string_view utf8);

// The NFC form.
std::string nfc(std::string_view utf8);

}  // namespace ostrel::handles
