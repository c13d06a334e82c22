/*
 * Computes what the prompt and include sections should show, as plain values without any widget.
 * The functions keep nothing between calls, so a caller asks again whenever the prompt, topic,
 * trim options or group state changes.
 */
#include "app/page/PageInspectorRules.h"

#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/extraction/MessageRecord.h"

namespace ostrel::PageInspectorRules {

std::string preview(const std::optional<Prompt>& prompt, bool isGroup, std::string_view topic)
{
    if (!prompt)
        return std::string(noPromptNote);
    std::string text = prompt->usedBody(isGroup);
    if (!prompt->fillIn)
        return text;
    const std::string_view token = Prompt::topicToken;
    std::string filled;
    filled.reserve(text.size());
    size_t from = 0;
    // Each search resumes past the token in the original text, so a topic that itself contains the
    // token is not expanded again. For "A {topic} B" and "x", it copies "A ", adds "x", moves to
    // 9, and the tail " B" follows after the loop.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, from)) {
        filled.append(text, from, at - from);
        filled.append(topic);
        from = at + token.size();
    }
    filled.append(text, from);
    return filled;
}

bool showsTopicField(const std::optional<Prompt>& prompt)
{
    return prompt && prompt->fillIn;
}

bool promptLooksSecret(const std::optional<std::string>& renderedBody, SecretCategorySet enabled)
{
    if (!renderedBody)
        return false;
    // Judged as a message of the owner's, so the same rules apply as in the transcript.
    const MessageRecord prompt{.guid = "prompt", .date = Date::distantPast(), .speaker = "Me", .text = *renderedBody};
    return !SecretDetector::detect(std::span(&prompt, 1), enabled).empty();
}

PromptLink promptLink(const std::optional<Prompt>& prompt)
{
    return prompt && prompt->isOneOff() ? PromptLink::saveToMyPrompts : PromptLink::managePrompts;
}

std::string_view title(PromptLink link)
{
    return link == PromptLink::saveToMyPrompts ? "Save to My Prompts" : "Manage prompts";
}

IncludeSwitches includeSwitches(const Transcript::TrimOptions& trim, bool showSystemEvents, bool isGroup)
{
    IncludeSwitches switches;
    switches.mediaTags = !trim.dropAttachmentPlaceholders;
    switches.reactions = !trim.dropReactions;
    // Outside a group the value stays empty, which keeps "no such switch" apart from "switched
    // off".
    if (isGroup)
        switches.groupEvents = showSystemEvents;
    return switches;
}

}  // namespace ostrel::PageInspectorRules
