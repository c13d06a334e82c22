#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Message text is kept as UTF-16 wherever positions matter: every range inside a body
// counts UTF-16 code units.
using U16String = std::u16string;
using U16View = std::u16string_view;

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
U16String toUtf16(std::string_view utf8);

// UTF-16 to UTF-8; lone surrogates become U+FFFD.
std::string toUtf8(U16View utf16);

}  // namespace ostrel
