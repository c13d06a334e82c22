// Prompts in the model: choosing one, the intent prompt of onboarding, and the library.

#include "app/model/AppModel.h"

namespace ostrel {

void AppModel::setPrompt(const std::optional<Prompt>& prompt)
{
    setPromptSelectionDecided(true);
    setPromptPickedThisSession(true);
    applyPrompt(prompt);
}

void AppModel::applyPrompt(const std::optional<Prompt>& prompt)
{
    setSelectedPrompt(prompt);
}

void AppModel::applyIntentPromptIfNeeded() {}

}  // namespace ostrel
