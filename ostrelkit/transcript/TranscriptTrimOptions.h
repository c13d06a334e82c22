#pragma once

// What a trimmed transcript leaves out.

namespace ostrel::Transcript {

// What a trimmed transcript leaves out.
struct TrimOptions {
    bool dropAttachmentPlaceholders = false;  // placeholders, placeholder-only messages, counts, legend
    bool dropReactions = false;               // reactions, their count and legend

    static const TrimOptions none;

    constexpr bool isActive() const { return dropAttachmentPlaceholders || dropReactions; }
    bool operator==(const TrimOptions&) const = default;
};

inline constexpr TrimOptions TrimOptions::none{};

}  // namespace ostrel::Transcript
