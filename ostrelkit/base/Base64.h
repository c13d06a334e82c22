#pragma once

// Standard Base64 encoding and decoding.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Standard Base64 (RFC 4648 alphabet). Decoding is strict: padding is required, and
// whitespace or any other character outside the alphabet makes the text invalid.
struct Base64 {
    static std::optional<std::vector<uint8_t>> decode(std::string_view text);
    static std::string encode(std::span<const uint8_t> bytes);
};

}  // namespace ostrel
