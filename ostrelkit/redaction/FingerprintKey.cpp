/*
 * Makes fingerprint keys, either from OpenSSL's random generator or from a span of exactly 32
 * bytes.
 */
#include "ostrelkit/redaction/FingerprintKey.h"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace ostrel {

FingerprintKey FingerprintKey::random()
{
    FingerprintKey key;
    // RAND_bytes reports success only as 1, so a result of 0 or -1 throws and no unfilled key is
    // returned.
    if (RAND_bytes(key.bytes_.data(), static_cast<int>(key.bytes_.size())) != 1)
        throw std::runtime_error("The system's random source failed to make a redaction key.");
    return key;
}

std::optional<FingerprintKey> FingerprintKey::fromBytes(std::span<const uint8_t> bytes)
{
    if (bytes.size() != size)
        return std::nullopt;
    FingerprintKey key;
    std::copy(bytes.begin(), bytes.end(), key.bytes_.begin());
    return key;
}

}  // namespace ostrel
