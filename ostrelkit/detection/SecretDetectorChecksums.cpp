/*
 * Tests whether a Base58 string or a seed phrase carries a correct SHA-256 checksum. Both tests
 * rebuild the bytes from the symbols, hash the part before the checksum and compare the start of
 * the hash with what the text carries. A symbol outside the alphabet, or a word outside the list,
 * fails at once.
 */
#include "ostrelkit/detection/BIP39Wordlist.h"
#include "ostrelkit/detection/SecretDetector.h"

#include <openssl/sha.h>

#include <array>
#include <cstdint>

namespace ostrel {
namespace {

using Digest = std::array<uint8_t, SHA256_DIGEST_LENGTH>;

Digest sha256(const uint8_t* data, size_t size)
{
    Digest digest{};
    SHA256(data, size, digest.data());
    return digest;
}

// The checksum length in bits of a BIP-39 phrase of each allowed word count.
int seedChecksumBits(size_t words)
{
    switch (words) {
    case 12: return 4;
    case 15: return 5;
    case 18: return 6;
    case 21: return 7;
    case 24: return 8;
    // Zero marks a word count that no phrase may have.
    default: return 0;
    }
}

}  // namespace

bool SecretDetector::base58Check(std::string_view text)
{
    static constexpr std::string_view alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    std::vector<uint8_t> number;  // big-endian, without the leading zero bytes
    size_t leadingZeros = 0;
    bool leading = true;
    for (const char c : text) {
        const size_t digit = alphabet.find(c);
        if (digit == std::string_view::npos)
            return false;
        // A leading "1" is digit 0 and would vanish from the number, yet it stands for a whole
        // zero byte, so it is counted apart.
        if (leading && digit == 0) {
            ++leadingZeros;
            continue;
        }
        leading = false;
        // Multiplies the number by 58 and adds the digit: "21" gives 1, then 1 * 58 + 0 = 58.
        unsigned carry = static_cast<unsigned>(digit);
        for (auto byte = number.rbegin(); byte != number.rend(); ++byte) {
            carry += static_cast<unsigned>(*byte) * 58;
            *byte = static_cast<uint8_t>(carry & 0xFF);
            carry >>= 8;
        }
        while (carry > 0) {
            number.insert(number.begin(), static_cast<uint8_t>(carry & 0xFF));
            carry >>= 8;
        }
    }
    std::vector<uint8_t> bytes(leadingZeros, 0);
    bytes.insert(bytes.end(), number.begin(), number.end());
    // The last four bytes are the checksum, and at least one payload byte must precede them.
    if (bytes.size() < 5)
        return false;
    const size_t payload = bytes.size() - 4;
    const Digest once = sha256(bytes.data(), payload);
    const Digest twice = sha256(once.data(), once.size());
    return std::equal(twice.begin(), twice.begin() + 4, bytes.begin() + static_cast<std::ptrdiff_t>(payload));
}

bool SecretDetector::seedChecksumValid(std::span<const std::string> words)
{
    const int checksumBits = seedChecksumBits(words.size());
    if (checksumBits == 0)
        return false;
    std::vector<bool> bits;
    bits.reserve(words.size() * 11);
    for (const std::string& word : words) {
        const auto index = BIP39Wordlist::indexOf(word);
        if (!index)
            return false;
        for (int bit = 10; bit >= 0; --bit)
            bits.push_back(((*index >> bit) & 1) != 0);
    }
    // Each word gives 11 bits: 12 words make 132, of which 128 are entropy and 4 checksum. Each
    // allowed word count leaves whole bytes of entropy.
    const size_t entropyBits = bits.size() - static_cast<size_t>(checksumBits);
    std::vector<uint8_t> entropy(entropyBits / 8, 0);
    for (size_t i = 0; i < entropyBits; ++i)
        if (bits[i])
            entropy[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    const Digest digest = sha256(entropy.data(), entropy.size());
    for (int i = 0; i < checksumBits; ++i) {
        // The checksum has at most 8 bits, so the first digest byte is enough, read from its
        // highest bit down.
        const bool expected = ((digest[0] >> (7 - i)) & 1) != 0;
        if (bits[entropyBits + static_cast<size_t>(i)] != expected)
            return false;
    }
    return true;
}

}  // namespace ostrel
