/*
 * Turns the archived payload of an app message into a short bracketed text such as "[poll: Lunch?
 * (Pizza / Sushi)]". The bundle id chooses the wording, and the payload's dictionary supplies the
 * details. Polls and votes lie one layer deeper, as JSON in Base64 inside the dictionary's URL,
 * and share one decoder. Captions, names, poll titles and option texts are folded to one trimmed,
 * length-limited line before use. Nothing is kept between calls.
 */
#include "ostrelkit/AppMessage.h"

#include "ostrelkit/Base64.h"
#include "ostrelkit/KeyedArchive.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace ostrel {
namespace {

bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Tab and the Unicode space separators; newlines are gone by the time this is asked.
bool isSpace(char16_t c)
{
    // Tab is a control character in Unicode, not a space separator, so it needs its own test.
    return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string lowercased(std::string_view text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the result independent of the user's language; Turkish rules would
    // turn "I" into a dotless i and break the bundle id matches.
    unicode.toLower(icu::Locale::getRoot());
    return utf8(unicode);
}

// The offset after the first `count` user-perceived characters (grapheme clusters), or
// nothing when the text has no more than that many.
std::optional<int32_t> graphemePrefix(const icu::UnicodeString& text, size_t count)
{
    // A character takes at least one UTF-16 unit, so short text is settled here without building a
    // break iterator.
    if (static_cast<size_t>(text.length()) <= count)
        return std::nullopt;  // fewer code units than characters wanted
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // The caller reads this as "no cut needed", so text stays whole if ICU has no iterator to
    // give.
    if (U_FAILURE(status))
        return std::nullopt;
    characters->setText(text);
    int32_t boundary = characters->first();
    for (size_t i = 0; i < count; ++i) {
        boundary = characters->next();
        if (boundary == icu::BreakIterator::DONE)
            return std::nullopt;
    }
    // Looks one character past the cut without moving it. For "abc" and a count of 2 the boundary
    // stops at 2, this step reaches 3, and 2 is returned.
    if (characters->next() == icu::BreakIterator::DONE)
        return std::nullopt;  // exactly `count` characters
    return boundary;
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

// Null for a missing key and also for a value that isn't an object, so lookups can be chained. The
// pointer leads into the document, which must stay alive and unchanged while it is used.
const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

std::optional<ArchiveValue::Dictionary> AppMessage::fields(std::span<const uint8_t> payload)
{
    return KeyedArchive::rootDictionary(payload);
}

// Joins the lines of a text with "; ", trims the ends and limits the length: "Lunch\r\n\nNoon "
// becomes "Lunch; Noon". Blank text gives nothing, which lets callers treat blank and absent
// alike.
std::optional<std::string> AppMessage::clean(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text->data(), static_cast<int32_t>(text->size())));

    icu::UnicodeString joined;
    icu::UnicodeString piece;
    // An empty piece adds no separator, so CR LF or a run of line breaks counts as one break.
    auto flush = [&] {
        if (piece.isEmpty())
            return;
        if (!joined.isEmpty())
            joined.append(u"; ");
        joined.append(piece);
        piece.remove();
    };
    for (int32_t i = 0; i < source.length(); ++i) {
        const char16_t c = source.charAt(i);
        if (isLineBreak(c))
            flush();
        else
            piece.append(c == 0xA0 ? char16_t(u' ') : c);
    }
    // The last line has no break after it to flush it.
    flush();

    int32_t start = 0, end = joined.length();
    while (start < end && isSpace(joined.charAt(start)))
        ++start;
    while (end > start && isSpace(joined.charAt(end - 1)))
        --end;
    if (start == end)
        return std::nullopt;
    icu::UnicodeString line(joined, start, end - start);
    // Cuts between whole characters, so an emoji sequence or accented letter isn't split. The
    // ellipsis comes on top of the limit.
    if (const auto cut = graphemePrefix(line, maxCleanCharacters)) {
        line.truncate(*cut);
        line.append(u'\u2026');
    }
    return utf8(line);
}

// The first source with text left after cleaning wins, so a blank "ldtext" falls through to the
// label and then to the caption.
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

// Expects a URL of the form "data:,", Base64, then an optional query. "data:,e30=?x=1" leaves
// "e30=", which decodes to the empty object "{}".
std::optional<nlohmann::json> AppMessage::json(std::span<const uint8_t> payload)
{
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
    // With exceptions off, malformed JSON yields a discarded value, which the object test below
    // turns away.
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
    const nlohmann::json* item = member(*document, "item");
    const nlohmann::json* options = item ? member(*item, "orderedPollOptions") : nullptr;
    if (!item || !item->is_object() || !options || !options->is_array())
        return std::nullopt;
    // An option that isn't an object rejects the whole poll, whereas an object lacking a usable id
    // or text is merely skipped below.
    for (const auto& option : *options)
        if (!option.is_object())
            return std::nullopt;

    Poll poll;
    for (const auto& option : *options) {
        const nlohmann::json* id = member(option, "optionIdentifier");
        const nlohmann::json* text = member(option, "text");
        if (!id || !id->is_string() || !text || !text->is_string())
            continue;
        if (auto cleaned = clean(text->get<std::string>()))
            poll.options.push_back(PollOption{id->get<std::string>(), std::move(*cleaned)});
    }
    const nlohmann::json* title = member(*item, "title");
    if (title && title->is_string())
        poll.title = clean(title->get<std::string>()).value_or(std::string());
    return poll;
}

// Gives the chosen option ids in stored order, duplicates included. An empty list can mean no
// votes or an unreadable payload.
std::vector<std::string> AppMessage::votes(std::span<const uint8_t> payload)
{
    const auto document = json(payload);
    if (!document)
        return {};
    const nlohmann::json* item = member(*document, "item");
    const nlohmann::json* votes = item ? member(*item, "votes") : nullptr;
    if (!votes || !votes->is_array())
        return {};
    for (const auto& vote : *votes)
        if (!vote.is_object())
            return {};
    std::vector<std::string> chosen;
    for (const auto& vote : *votes) {
        const nlohmann::json* id = member(vote, "voteOptionIdentifier");
        if (id && id->is_string())
            chosen.push_back(id->get<std::string>());
    }
    return chosen;
}

// The first matching test wins. Most look for a fragment because the id may carry a plugin prefix
// before the app's own id. Only link previews give nothing.
std::optional<std::string> AppMessage::token(std::string_view bundleId, std::optional<std::span<const uint8_t>> payload)
{
    const std::string b = lowercased(bundleId);
    if (b == "com.apple.messages.urlballoonprovider")
        return std::nullopt;  // link previews show the link itself

    // Stays empty without a readable payload, so the lookups below find nothing and the generic
    // wordings apply.
    ArchiveValue::Dictionary root;
    if (payload) {
        if (auto read = fields(*payload))
            root = std::move(*read);
    }
    const std::optional<std::string> about = detail(root);

    if (b.find("handwriting") != std::string::npos)
        return "[handwritten message]";
    if (b.find("digitaltouch") != std::string::npos)
        return "[Digital Touch]";
    if (b.find("findmy") != std::string::npos)
        return "[shared location]";
    if (b.find("peerpayment") != std::string::npos || b.find("passbookuiservice") != std::string::npos)
        return about ? "[Apple Pay: " + *about + "]" : "[Apple Pay]";
    if (b.find("safetymonitor") != std::string::npos) {
        if (!about)
            return "[Check In]";
        // Drops a prefix the token adds itself: "Check In: Home" gives "[Check In: Home]", not the
        // words twice.
        std::string_view text = *about;
        if (text.starts_with("Check In: "))
            text.remove_prefix(10);
        return "[Check In: " + std::string(text) + "]";
    }
    if (b.ends_with("com.apple.messages.polls")) {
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
