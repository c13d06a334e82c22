#pragma once

// A netted reaction on a message, as records carry it.

#include <functional>
#include <string>

namespace ostrel {

// A netted reaction on a message: who reacted, and the reaction as shown (an emoji,
// "sticker", or a poll-vote text).
struct Reaction {
    std::string by;
    std::string emoji;

    bool operator==(const Reaction&) const = default;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::Reaction> {
    size_t operator()(const ostrel::Reaction& reaction) const noexcept
    {
        const size_t a = std::hash<std::string>()(reaction.by);
        return a ^ (std::hash<std::string>()(reaction.emoji) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
