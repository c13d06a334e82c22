#pragma once

// SHA-256 digests and HMACs for the kit and the application, through a crypto library set up
// so that it never tears itself down at exit while pooled threads still hold its state.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrel::Digest {

using Sha256Bytes = std::array<uint8_t, 32>;

Sha256Bytes sha256(std::string_view bytes);

// Throws std::runtime_error when the library cannot compute it.
Sha256Bytes hmacSha256(std::span<const uint8_t> key, std::string_view bytes);

// The bytes as lower-case hexadecimal digits.
std::string hex(std::span<const uint8_t> bytes);

// A SHA-256 digest fed piece by piece.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::string_view bytes);
    // The digest of everything added; nothing when the library failed on the way.
    std::optional<Sha256Bytes> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ostrel::Digest
