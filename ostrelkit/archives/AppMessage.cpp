#include "ostrelkit/archives/AppMessage.h"
#include "ostrelkit/base/JsonMembers.h"

#include "ostrelkit/base/Base64.h"
#include "ostrelkit/archives/KeyedArchive.h"
#include "ostrelkit/base/Text.h"

#include <algorithm>

namespace ostrel {
namespace {

// The offset after the first `count` user-perceived characters (grapheme clusters), or
// nothing when the text has no more than that many.
std::optional<size_t> graphemePrefix(U16View text, size_t count)
{
    if (text.size() <= count)
        return std::nullopt;  // fewer code units than characters wanted
    const std::vector<size_t> boundaries = graphemeBoundaries(text);
    if (boundaries.size() - 1 <= count)
        return std::nullopt;
    return boundaries[count];
}

const std::string* stringField(const ArchiveValue::Dictionary& fields, const char* key)
{
    const auto found = fields.find(key);
    return found == fields.end() ? nullptr : found->second.asString();
}

std::optional<std::string> optionalString(const std::string* text)
{
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Whether a payload can hold a data URL at all. A binary property list keeps the contents
// of its strings and data as they are (ASCII or UTF-8, or UTF-16 big-endian), and a URL
// resolved against a base begins as the base or as the relative part does, so a data URL
// needs "data:," in one of the strings it is made of: a binary list in which it occurs in
// neither form holds none, and the common payloads (link previews above all) are spared
// the decoding. Anything else is decoded.
bool mayHoldDataUrl(std::span<const uint8_t> payload)
{
    const std::string_view bytes(reinterpret_cast<const char*>(payload.data()), payload.size());
    if (!bytes.starts_with("bplist00"))
        return true;
    static constexpr std::string_view ascii = "data:,";
    static constexpr std::string_view utf16{"\0d\0a\0t\0a\0:\0,", 12};
    return bytes.find(ascii) != std::string_view::npos || bytes.find(utf16) != std::string_view::npos;
}

}  // namespace

std::optional<ArchiveValue::Dictionary> AppMessage::fields(std::span<const uint8_t> payload)
{
    return KeyedArchive::rootDictionary(payload);
}

std::optional<std::string> AppMessage::clean(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    U16String source = toUtf16(*text);
    std::replace(source.begin(), source.end(), u'\u00A0', u' ');
    const U16String joined = joinLines(source, u"; ");
    U16String line(trimSpacesAndTabs(U16View(joined)));
    if (line.empty())
        return std::nullopt;
    if (const auto cut = graphemePrefix(line, maxCleanCharacters)) {
        line.resize(*cut);
        line.push_back(u'\u2026');
    }
    return toUtf8(line);
}

std::optional<std::string> AppMessage::detail(const ArchiveValue::Dictionary& fields)
{
    if (auto text = clean(optionalString(stringField(fields, "ldtext"))))
        return text;
    if (auto text = clean(optionalString(stringField(fields, "AccessibilityLabel"))))
        return text;
    if (const auto userInfo = fields.find("userInfo"); userInfo != fields.end()) {
        if (const auto* info = userInfo->second.asDictionary())
            return clean(optionalString(stringField(*info, "caption")));
    }
    return std::nullopt;
}

std::optional<nlohmann::json> AppMessage::json(std::span<const uint8_t> payload)
{
    if (!mayHoldDataUrl(payload))
        return std::nullopt;
    const auto root = fields(payload);
    if (!root)
        return std::nullopt;
    const auto url = root->find("URL");
    if (url == root->end() ||
        (url->second.kind != ArchiveValue::Kind::url && url->second.kind != ArchiveValue::Kind::string))
        return std::nullopt;
    std::string_view text = url->second.text;
    if (!text.starts_with("data:,"))
        return std::nullopt;
    text.remove_prefix(6);
    text = text.substr(0, text.find('?'));
    const auto bytes = Base64::decode(text);
    if (!bytes)
        return std::nullopt;
    nlohmann::json document = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    return document;
}

std::optional<AppMessage::Poll> AppMessage::poll(std::span<const uint8_t> payload)
{
    const auto document = json(payload);
    if (!document)
        return std::nullopt;
    const nlohmann::json* item = jsonMember(*document, "item");
    const nlohmann::json* options = item ? jsonMember(*item, "orderedPollOptions") : nullptr;
    if (!item || !item->is_object() || !options || !options->is_array())
        return std::nullopt;
    for (const auto& option : *options)
        if (!option.is_object())
            return std::nullopt;

    Poll poll;
    for (const auto& option : *options) {
        const nlohmann::json* id = jsonMember(option, "optionIdentifier");
        const nlohmann::json* text = jsonMember(option, "text");
        if (!id || !id->is_string() || !text || !text->is_string())
            continue;
        if (auto cleaned = clean(text->get<std::string>()))
            poll.options.push_back(PollOption{id->get<std::string>(), std::move(*cleaned)});
    }
    const nlohmann::json* title = jsonMember(*item, "title");
    if (title && title->is_string())
        poll.title = clean(title->get<std::string>()).value_or(std::string());
    return poll;
}

std::vector<std::string> AppMessage::votes(std::span<const uint8_t> payload)
{
    const auto document = json(payload);
    if (!document)
        return {};
    const nlohmann::json* item = jsonMember(*document, "item");
    const nlohmann::json* votes = item ? jsonMember(*item, "votes") : nullptr;
    if (!votes || !votes->is_array())
        return {};
    for (const auto& vote : *votes)
        if (!vote.is_object())
            return {};
    std::vector<std::string> chosen;
    for (const auto& vote : *votes) {
        const nlohmann::json* id = jsonMember(vote, "voteOptionIdentifier");
        if (id && id->is_string())
            chosen.push_back(id->get<std::string>());
    }
    return chosen;
}

std::optional<std::string> AppMessage::token(std::string_view bundleId, std::optional<std::span<const uint8_t>> payload)
{
    const std::string b = lowercased(bundleId);
    if (b == "com.apple.messages.urlballoonprovider")
        return std::nullopt;  // link previews show the link itself

    if (b.find("handwriting") != std::string::npos)
        return "[handwritten message]";
    if (b.find("digitaltouch") != std::string::npos)
        return "[Digital Touch]";
    if (b.find("findmy") != std::string::npos)
        return "[shared location]";
    const bool isPoll = b.ends_with("com.apple.messages.polls");

    // The payload's fields are decoded only for the tokens that show them; a poll reads
    // its payload its own way.
    ArchiveValue::Dictionary root;
    if (payload && !isPoll) {
        if (auto read = fields(*payload))
            root = std::move(*read);
    }
    const std::optional<std::string> about = detail(root);

    if (b.find("peerpayment") != std::string::npos || b.find("passbookuiservice") != std::string::npos)
        return about ? "[Apple Pay: " + *about + "]" : "[Apple Pay]";
    if (b.find("safetymonitor") != std::string::npos) {
        if (!about)
            return "[Check In]";
        std::string_view text = *about;
        if (text.starts_with("Check In: "))
            text.remove_prefix(10);
        return "[Check In: " + std::string(text) + "]";
    }
    if (isPoll) {
        const auto found = payload ? poll(*payload) : std::nullopt;
        if (!found)
            return "[poll]";
        std::string options;
        for (const auto& option : found->options)
            options += (options.empty() ? "" : " / ") + option.text;
        if (options.empty() && found->title.empty())
            return "[poll]";
        if (options.empty())
            return "[poll: " + found->title + "]";
        if (found->title.empty())
            return "[poll: " + options + "]";
        return "[poll: " + found->title + " (" + options + ")]";
    }
    const auto name = clean(optionalString(stringField(root, "an")));
    if (!name)
        return "[app message]";
    return about ? "[app: " + *name + " (" + *about + ")]" : "[app: " + *name + "]";
}

}  // namespace ostrel
