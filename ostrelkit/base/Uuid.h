#pragma once

// Random 128-bit identifiers and their standard text form.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// A 128-bit identifier, written in its standard 36-character form.
class Uuid {
public:
    // A new random (version 4) identifier.
    static Uuid random();
    // Reads "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" in either letter case.
    static std::optional<Uuid> fromText(std::string_view text);

    // The standard form in upper case.
    std::string text() const;

    auto operator<=>(const Uuid&) const = default;

private:
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace ostrel
