/*
 * Derives the menu's label and tooltip from the arguments alone; without a prompt, both flags
 * change nothing.
 */
#include "app/page/PromptMenuText.h"

#include "ostrelkit/prompts/PromptNaming.h"

namespace ostrel::PromptMenuText {

Label label(const std::optional<Prompt>& prompt, bool isGroup, bool saved)
{
    if (!prompt)
        return Label{"Add a prompt", "text.badge.plus", false};
    return Label{prompt->shownTitle(isGroup), saved ? "saved" : "text.quote", true};
}

std::string help(const std::optional<Prompt>& prompt)
{
    // No first words means an empty tooltip, not the generic one.
    if (prompt && prompt->isOneOff())
        return PromptNaming::firstWords(prompt->body, helpLimit).value_or(std::string());
    return genericHelp;
}

}  // namespace ostrel::PromptMenuText
