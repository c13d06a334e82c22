#pragma once

// Decoding of vCard property values: transfer encodings, character sets, text escapes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::vcard {

// "=XX" bytes decoded; an "=" not followed by two hex digits stays as it is. Soft line
// breaks are joined before this runs.
std::string decodeQuotedPrintable(std::string_view value);

// Standard or URL-safe alphabet; white space is skipped, padding is optional; nothing for
// any other character.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view value);

// The bytes of a "data:" URI (base64 or percent-encoded); nothing for any other value.
std::optional<std::vector<uint8_t>> decodeDataUri(std::string_view value);

// Bytes in `charset` (UTF-8 when empty or unknown) as UTF-8; malformed input reads as U+FFFD.
std::string toUtf8(std::string_view bytes, std::string_view charset);

// "\n" "\N" → line feed, "\," "\;" "\\" → the character; other escapes stay as written.
std::string unescapeText(std::string_view value);

// Components of a structured value (N, ORG) split at unescaped ";", each unescaped.
std::vector<std::string> splitComponents(std::string_view value);

}  // namespace ostrel::vcard
