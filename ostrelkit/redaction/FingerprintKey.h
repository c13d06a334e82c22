#pragma once

// The key under which redaction fingerprints are made.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace ostrel {

// The 256-bit key under which redaction fingerprints are made. It is never printed or
// logged: only the fingerprints it makes leave the process.
class FingerprintKey {
public:
    static constexpr size_t size = 32;

    // A new key from the system's secure random source; throws when that source fails.
    static FingerprintKey random();
    // A key made of exactly 32 bytes, or nothing for any other length.
    static std::optional<FingerprintKey> fromBytes(std::span<const uint8_t> bytes);

    std::span<const uint8_t, size> bytes() const { return bytes_; }

    bool operator==(const FingerprintKey&) const = default;

private:
    FingerprintKey() = default;
    std::array<uint8_t, size> bytes_{};
};

}  // namespace ostrel
