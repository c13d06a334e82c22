#pragma once

// What the character count beside a prompt field says, and whether it warns.

#include <QString>

#include <cstddef>
#include <optional>

namespace ostrel {

// The caption of a prompt's character count: nothing until the text comes within 400
// characters of the limit, then "3,650 of 4,000" in the locale's grouping, in the
// over-limit colour from the limit on.
struct PromptCountCaption {
    static constexpr size_t warningSpan = 400;

    QString text;    // "3,650 of 4,000"
    QString spoken;  // "3650 of 4000 characters"
    bool over = false;

    static std::optional<PromptCountCaption> of(size_t count, size_t limit);

    bool operator==(const PromptCountCaption&) const = default;
};

}  // namespace ostrel
