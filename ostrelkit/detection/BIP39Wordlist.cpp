#include "ostrelkit/detection/BIP39Wordlist.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ostrel {

uint64_t BIP39Wordlist::pack(std::string_view word)
{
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
    static const auto set = [] {
        std::unordered_set<uint64_t> all;
        for (const std::string_view word : words())
            all.insert(pack(word));
        return all;
    }();
    return packed != 0 && set.contains(packed);
}

}  // namespace ostrel
