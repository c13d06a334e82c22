/*
 * Makes saved prompts and turns them into the general Prompt form. make is the path for new ones,
 * copyOf included, so both get a fresh id, equal dates and the caps; code that edits the members
 * directly must call applyCaps itself.
 */
#include "ostrelkit/prompts/SavedPrompt.h"

#include "ostrelkit/prompts/PromptNaming.h"
#include "ostrelkit/base/Text.h"

namespace ostrel {

SavedPrompt SavedPrompt::make(std::string_view name, std::string_view text, PromptKind kind, Date now)
{
    SavedPrompt prompt{Uuid::random(), std::string(name), std::string(text), kind, now, now};
    prompt.applyCaps();
    return prompt;
}

SavedPrompt SavedPrompt::copyOf(const Prompt& builtin, Date now)
{
    std::string text;
    const std::string_view body = builtin.body;
    size_t from = 0;
    for (size_t at = body.find(Prompt::topicToken); at != std::string_view::npos;
         at = body.find(Prompt::topicToken, from)) {
        // Each search resumes behind the token just replaced, so inserted text is not scanned
        // again.
        text.append(body.substr(from, at - from)).append("[topic]");
        from = at + Prompt::topicToken.size();
    }
    text.append(body.substr(from));
    return make(builtin.title, text, builtin.kind, now);
}

std::string SavedPrompt::displayName() const
{
    if (const auto trimmed = trimWhitespaceAndNewlines(name); !trimmed.empty())
        return std::string(trimmed);
    // The namespace is spelled out because a plain nameLimit would mean this struct's 60, not the
    // 40 wanted here.
    return PromptNaming::firstWords(text, PromptNaming::nameLimit).value_or("New Prompt");
}

std::optional<Prompt> SavedPrompt::presented() const
{
    if (trimWhitespaceAndNewlines(text).empty())
        return std::nullopt;
    return Prompt{"mine:" + id.text(), displayName(), text, kind, false, std::nullopt, std::nullopt,
                  PromptOrigin::mine(id)};
}

void SavedPrompt::applyCaps()
{
    name = PromptNaming::firstCharacters(name, nameLimit);
    text = PromptNaming::firstCharacters(text, textLimit);
}

}  // namespace ostrel
