/*
 * Converts prompt kinds to and from their stored text and gives their editor labels.
 */
#include "ostrelkit/prompts/PromptKind.h"

namespace ostrel {

std::string_view rawValue(PromptKind kind)
{
    // Whatever is not needle is written as holistic, unlike reading, which rejects unknown text.
    return kind == PromptKind::needle ? "needle" : "holistic";
}

std::optional<PromptKind> promptKindFromRawValue(std::string_view text)
{
    if (text == "needle")
        return PromptKind::needle;
    if (text == "holistic")
        return PromptKind::holistic;
    return std::nullopt;
}

std::string_view editorLabel(PromptKind kind)
{
    return kind == PromptKind::needle ? "Specific facts" : "The whole conversation";
}

}  // namespace ostrel
