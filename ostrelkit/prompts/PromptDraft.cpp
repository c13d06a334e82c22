/*
 * Names a draft: a typed name wins, and until there is one the name is worked out from the text on
 * each call.
 */
#include "ostrelkit/prompts/PromptDraft.h"

#include "ostrelkit/prompts/PromptNaming.h"
#include "ostrelkit/prompts/SavedPrompt.h"

namespace ostrel {

std::string PromptDraft::name() const
{
    if (customName)
        return *customName;
    return PromptNaming::firstWords(text, PromptNaming::nameLimit).value_or("");
}

void PromptDraft::setName(std::string_view value)
{
    customName = PromptNaming::firstCharacters(value, SavedPrompt::nameLimit);
}

}  // namespace ostrel
