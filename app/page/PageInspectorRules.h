#pragma once

// What the page inspector's Prompt and Include sections show: the prompt's preview, whether
// the topic field and the secret warning are there, which link follows "Write a prompt",
// and which switches are on.

#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/prompts/Prompt.h"
#include "ostrelkit/transcript/TranscriptTrimOptions.h"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::PageInspectorRules {

inline constexpr std::string_view noPromptNote = "The prompt goes after the transcript, so the AI reads everything first.";
inline constexpr std::string_view secretWarning =
    "The prompt looks like it holds a password, code, or number. It goes out with the copy.";
inline constexpr std::string_view topicPlaceholder = "Topic, for example the wedding";
inline constexpr int previewLines = 5;

// The note without a prompt; else the prompt as it will be appended: the group variant in a
// group when there is one, every "{topic}" of a fill-in prompt replaced by the topic as
// typed (an empty topic leaves nothing in its place).
std::string preview(const std::optional<Prompt>& prompt, bool isGroup, std::string_view topic);

// The topic field is there only for a fill-in prompt.
bool showsTopicField(const std::optional<Prompt>& prompt);

// Whether the prompt about to be appended holds anything the enabled categories flag, read
// as one message of the owner's. No prompt text: nothing to warn about.
bool promptLooksSecret(const std::optional<std::string>& renderedBody, SecretCategorySet enabled);

// The link after "Write a prompt": "Save to My Prompts" for a one-off prompt, else
// "Manage prompts".
enum class PromptLink { managePrompts, saveToMyPrompts };
PromptLink promptLink(const std::optional<Prompt>& prompt);
std::string_view title(PromptLink link);

// The Include switches: the first two show the inverse of the stored drop flags; "Group
// events" exists only in a group.
struct IncludeSwitches {
    bool mediaTags = true;
    bool reactions = true;
    std::optional<bool> groupEvents;
    bool operator==(const IncludeSwitches&) const = default;
};
IncludeSwitches includeSwitches(const Transcript::TrimOptions& trim, bool showSystemEvents, bool isGroup);

}  // namespace ostrel::PageInspectorRules
