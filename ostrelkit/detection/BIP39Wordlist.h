#pragma once

// The BIP-39 English word list of the seed-phrase rules: 2,048 words of 3 to 8 lower-case
// letters in the standard's order. The words are compiled in at build time from the list
// that Debian's python3-mnemonic ships, after its SHA-256 is checked.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ostrel {

class BIP39Wordlist {
public:
    static constexpr size_t count = 2048;

    // The words in the standard's order.
    static std::span<const std::string_view, count> words();
    // The index (0 to 2,047) of a lower-case word, or nothing.
    static std::optional<int> indexOf(std::string_view word);
    static bool contains(std::string_view word) { return indexOf(word).has_value(); }

    // A word of up to eight ASCII letters packed into one integer, each lower-case byte
    // shifted in from the right; 0 for anything longer.
    static uint64_t pack(std::string_view word);
    // Whether a packed word is in the list.
    static bool containsPacked(uint64_t packed);
};

}  // namespace ostrel
