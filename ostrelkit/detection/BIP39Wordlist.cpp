/*
 * Answers whether a word is in the list in two ways, each over its own table built from `words()`
 * on first use. `indexOf` looks up the exact spelling and gives the position, while
 * `containsPacked` takes the integer that `pack` makes and gives only yes or no.
 */
#include "ostrelkit/detection/BIP39Wordlist.h"

#include <array>
#include <string>
#include <unordered_map>

namespace ostrel {

uint64_t BIP39Wordlist::pack(std::string_view word)
{
    // A ninth byte would push the first one out of the 64 bits. "Zoo" packs to 0x7A6F6F, the same
    // as "zoo"; an empty word also gives 0.
    if (word.size() > 8)
        return 0;
    uint64_t packed = 0;
    for (const char c : word) {
        const auto byte = static_cast<uint8_t>(c);
        packed = (packed << 8) | (byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte);
    }
    return packed;
}

std::optional<int> BIP39Wordlist::indexOf(std::string_view word)
{
    static const auto index = [] {
        std::unordered_map<std::string_view, int> map;
        const auto list = words();
        for (size_t i = 0; i < list.size(); ++i)
            map.emplace(list[i], static_cast<int>(i));
        return map;
    }();
    const auto found = index.find(word);
    if (found == index.end())
        return std::nullopt;
    return found->second;
}

bool BIP39Wordlist::containsPacked(uint64_t packed)
{
    // Open addressing over twice as many slots as words, found by a multiplicative hash;
    // 0, which no word packs to, marks an empty slot.
    constexpr size_t slotBits = 12;
    constexpr size_t slotMask = (size_t{1} << slotBits) - 1;
    const auto slotOf = [](uint64_t key) {
        // The top 12 bits of the product choose a slot from 0 to 4095.
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - slotBits));
    };
    static const auto table = [&] {
        std::array<uint64_t, size_t{1} << slotBits> slots{};
        for (const std::string_view word : words()) {
            const uint64_t key = pack(word);
            size_t slot = slotOf(key);
            while (slots[slot] != 0 && slots[slot] != key)
                slot = (slot + 1) & slotMask;
            slots[slot] = key;
        }
        return slots;
    }();
    // Without this test 0 would equal the first empty slot reached and count as a word.
    if (packed == 0)
        return false;
    // At least half the slots stay empty, so the probe always meets a match or a 0.
    for (size_t slot = slotOf(packed);; slot = (slot + 1) & slotMask) {
        if (table[slot] == packed)
            return true;
        if (table[slot] == 0)
            return false;
    }
}

}  // namespace ostrel
