/*
 * Builds prompts from composer text or library JSON and turns them into the text to append. Group
 * chats fall back to the plain title and body where no variant exists. Both JSON directions use
 * the same keys, but the origin is not written, so reading sets it afresh.
 */
#include "ostrelkit/prompts/Prompt.h"
#include "ostrelkit/base/JsonMembers.h"

#include "ostrelkit/base/Text.h"

namespace ostrel {
namespace {

bool isBlank(std::string_view text) { return trimWhitespaceAndNewlines(text).empty(); }

}  // namespace

Prompt Prompt::oneOff(std::string_view composerText)
{
    return Prompt{"oneOff",          "Your prompt", std::string(trimWhitespaceAndNewlines(composerText)),
                  PromptKind::holistic, false,     std::nullopt,
                  std::nullopt,      PromptOrigin::oneOff()};
}

const std::string& Prompt::shownTitle(bool isGroupChat) const
{
    // Only presence counts: a group title that is present but empty is still shown.
    return isGroupChat && groupTitle ? *groupTitle : title;
}

const std::string& Prompt::usedBody(bool isGroupChat) const
{
    return isGroupChat && groupBody ? *groupBody : body;
}

std::optional<std::string> Prompt::filledBody(bool isGroupChat, std::string_view topic) const
{
    // Works on a copy, so the stored body keeps its tokens for the next use.
    std::string text = usedBody(isGroupChat);
    if (fillIn) {
        std::string filled;
        size_t from = 0;
        for (size_t at = text.find(topicToken); at != std::string::npos; at = text.find(topicToken, from)) {
            // With "About {topic}!" the token is at 6, so "About " and the topic are appended and
            // from becomes 13; the "!" follows after the loop. Searching text rather than filled
            // means a topic that itself contains "{topic}" is not expanded again.
            filled.append(text, from, at - from).append(topic);
            from = at + topicToken.size();
        }
        filled.append(text, from);
        text = std::move(filled);
    }
    if (isBlank(text))
        return std::nullopt;
    return text;
}

bool Prompt::isReady(std::string_view topic) const
{
    return !fillIn || !isBlank(topic);
}

nlohmann::ordered_json Prompt::toJson() const
{
    nlohmann::ordered_json object{
        {"id", id}, {"title", title}, {"body", body}, {"kind", rawValue(kind)}, {"fillIn", fillIn}};
    if (groupTitle)
        object["groupTitle"] = *groupTitle;
    if (groupBody)
        object["groupBody"] = *groupBody;
    return object;
}

std::optional<Prompt> Prompt::fromJson(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto id = stringMember(value, "id");
    auto title = stringMember(value, "title");
    auto body = stringMember(value, "body");
    const auto kindText = stringMember(value, "kind");
    const auto kind = kindText ? promptKindFromRawValue(*kindText) : std::nullopt;
    const auto fillIn = value.find("fillIn");
    // Unknown kind texts end up here too, because the conversion leaves kind empty.
    if (!id || !title || !body || !kind || fillIn == value.end() || !fillIn->is_boolean())
        return std::nullopt;
    Prompt prompt{std::move(*id), std::move(*title), std::move(*body), *kind, fillIn->get<bool>(),
                  std::nullopt,   std::nullopt,      PromptOrigin::ostrel()};
    // A group key that is absent or null leaves its field empty; any other non-string rejects the
    // whole prompt.
    for (auto [key, field] : {std::pair{"groupTitle", &prompt.groupTitle}, std::pair{"groupBody", &prompt.groupBody}}) {
        const auto found = value.find(key);
        if (found == value.end() || found->is_null())
            continue;
        if (!found->is_string())
            return std::nullopt;
        *field = found->get<std::string>();
    }
    return prompt;
}

}  // namespace ostrel
