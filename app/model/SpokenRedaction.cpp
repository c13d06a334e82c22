/*
 * Composes spoken phrases from plain counts and item text. Both item phrases share one helper for
 * the text and its kind, and add where the item stands.
 */
#include "app/model/SpokenRedaction.h"

#include "ostrelkit/detection/SecretCategoryText.h"

namespace ostrel::SpokenText {

namespace {

// Narrows the view without copying, so the result is valid only as long as the caller's text.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string itemAndKind(std::string_view text, SecretCategory category)
{
    const std::string kind = foundNoun(category, 1);
    const std::string_view item = trimmed(text);
    // Blank text gives the kind alone, with no stray comma before it.
    return item.empty() ? kind : std::string(item) + ", " + kind;
}

}  // namespace

std::optional<std::string> redactionChange(int64_t before, int64_t after)
{
    // From 3 to 4 says "Redacted", from 3 to 5 "Redacted 2 items".
    if (after == before + 1)
        return "Redacted";
    if (after > before)
        return "Redacted " + std::to_string(after - before) + " items";
    if (after < before)
        return "Unredacted";
    return std::nullopt;
}

std::string reviewedItem(std::string_view text, SecretCategory category, int64_t position, int64_t count)
{
    return itemAndKind(text, category) + ", " + std::to_string(position) + " of " + std::to_string(count);
}

std::string reviewedPromptItem(std::string_view text, SecretCategory category)
{
    return itemAndKind(text, category) + ", in the prompt";
}

}  // namespace ostrel::SpokenText
