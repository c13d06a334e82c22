#pragma once

// The prompt model: the instruction for the assistant that follows the transcript.

#include "ostrelkit/prompts/PromptKind.h"
#include "ostrelkit/prompts/PromptOrigin.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The instruction for the AI assistant that follows the transcript.
struct Prompt {
    std::string id;
    std::string title;
    std::string body;
    PromptKind kind = PromptKind::holistic;
    bool fillIn = false;                     // the body holds "{topic}"
    std::optional<std::string> groupTitle;   // shown instead of `title` in a group chat
    std::optional<std::string> groupBody;    // used instead of `body` in a group chat
    PromptOrigin origin;

    static constexpr std::string_view topicToken = "{topic}";
    static constexpr std::string_view fillInTopicFirst = "Fill in the topic first.";

    // The prompt written in the composer for this one use: its text trimmed of white
    // space and newlines.
    static Prompt oneOff(std::string_view composerText);

    bool isOneOff() const { return origin.origin == PromptOrigin::Case::oneOff; }

    const std::string& shownTitle(bool isGroupChat) const;
    const std::string& usedBody(bool isGroupChat) const;

    // The body to append: the variant for the chat, with every "{topic}" replaced by the
    // topic as typed when `fillIn` is set; nothing when that is blank.
    std::optional<std::string> filledBody(bool isGroupChat, std::string_view topic) const;
    // False while a fill-in prompt has a blank topic: copying is then refused.
    bool isReady(std::string_view topic) const;

    // The library's JSON form: the group keys only when present, the origin never.
    nlohmann::ordered_json toJson() const;
    // Nothing on a missing required key, a wrong JSON type or an unknown kind. The origin
    // of a prompt read this way is the library.
    static std::optional<Prompt> fromJson(const nlohmann::json& value);

    bool operator==(const Prompt&) const = default;
};

}  // namespace ostrel
