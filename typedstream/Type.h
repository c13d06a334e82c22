#pragma once

// The entries of a type-encoding string.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::typedstream {

// One entry of a type-encoding string. `string` is a class name entered into the types
// table (never parsed from a type string); `array` a fixed-size byte array; `unknown`
// any type character the decoder does not read.
struct Type {
    enum class Kind : uint8_t {
        string,
        array,
        unknown,
        utf8String,
        embeddedData,
        object,
        signedInt,
        unsignedInt,
        float_,
        double_,
    };

    Kind kind = Kind::unknown;
    std::string name;   // string
    int64_t count = 0;  // array
    uint8_t code = 0;   // unknown

    static Type of(Kind kind) { return Type{kind, {}, 0, 0}; }
    static Type className(std::string name) { return Type{Kind::string, std::move(name), 0, 0}; }
    static Type array(int64_t count) { return Type{Kind::array, {}, count, 0}; }
    static Type unknown(uint8_t code) { return Type{Kind::unknown, {}, 0, code}; }

    // The entry for one character of a type string.
    static Type fromCharacter(uint8_t character);

    // A type string of the form "[16c]": the single entry array(16) and the index of the
    // first byte after the digits. Nothing when the bytes are not such a string or the
    // count is below 1 or does not fit.
    static std::optional<std::pair<std::vector<Type>, size_t>> getArrayLength(std::span<const uint8_t> types);

    bool operator==(const Type&) const = default;
};

}  // namespace ostrel::typedstream
