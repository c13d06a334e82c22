/*
 * Turns one attachment row into the bracketed word a transcript shows, and strips the prefix from
 * file-transfer identifiers. The placeholder comes from a chain of tests in which the first match
 * wins, so the order of the tests is part of the result: explicit marks come first, then MIME
 * type, type identifier and file name. A row that matches nothing still gets a general
 * placeholder.
 */
#include "ostrelkit/archives/AttachmentInfo.h"

#include "ostrelkit/base/Text.h"

#include <charconv>
#include <cstdint>

namespace ostrel {
namespace {

// The description trimmed of white space and newlines, its lines joined by single
// spaces; empty when nothing is left.
std::string genmojiText(const std::string& description)
{
    // Trimming comes before joining, so that line breaks at the ends vanish instead of turning
    // into spaces.
    const U16String text = toUtf16(description);
    return toUtf8(joinLines(trimWhitespaceAndNewlines(U16View(text)), u" "));
}

std::string lowercasedOrEmpty(const std::optional<std::string>& text)
{
    // A missing field reads as empty text, which matches none of the tests in placeholder().
    return text ? lowercased(std::string_view(*text)) : std::string();
}

bool containsAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

// An optional sign and at least one digit, within the signed 64-bit range.
bool isDecimalInteger(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // Only one sign was taken off, so "+-5" stops here and does not reach from_chars as "-5".
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    if (text.front() == '+')
        text.remove_prefix(1);  // from_chars takes a minus sign but not a plus sign
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<std::string> AttachmentInfo::placeholder() const
{
    if (transferName && transferName->ends_with(".pluginPayloadAttachment"))
        return std::nullopt;
    if (emojiDescription) {
        const std::string text = genmojiText(*emojiDescription);
        // A blank description gives no genmoji text, and the row goes on to the sticker and type
        // tests.
        if (!text.empty())
            return "[genmoji: " + text + "]";
    }
    if (isSticker)
        return "[sticker]";

    const std::string m = lowercasedOrEmpty(mimeType);
    const std::string u = lowercasedOrEmpty(uti);
    const std::string n = lowercasedOrEmpty(transferName);
    // This must precede the photo test, which takes every "image/" type.
    if (m.starts_with("image/gif") || u == "com.compuserve.gif")
        return "[gif]";
    if (m.starts_with("image/") || containsAny(u, {"heic", "jpeg", "png", "image", "camera"}))
        return "[photo]";
    if (m.starts_with("audio/"))
        return "[audio]";
    if (m.starts_with("video/"))
        return "[video]";
    // An identifier such as "public.mpeg-4-audio" contains "mpeg-4" but is no video; the second
    // condition lets it fall through to the audio test below.
    if (containsAny(u, {"quicktime", "movie", "video", "mpeg-4"}) && u.find("audio") == std::string::npos)
        return "[video]";
    if (m == "application/pdf" || u.find("pdf") != std::string::npos)
        return "[pdf]";
    // A name ending in ".loc.vcf" also ends in ".vcf", so locations are tested before contacts.
    if (u == "public.vlocation" || n.ends_with(".loc.vcf"))
        return "[location]";
    if (m == "text/vcard" || u == "public.vcard" || n.ends_with(".vcf"))
        return "[contact]";
    if (u.find("audio") != std::string::npos)
        return "[audio]";
    return "[attachment]";
}

std::string AttachmentInfo::bare(std::string_view identifier)
{
    const auto first = identifier.find('_');
    if (first == std::string_view::npos)
        return std::string(identifier);
    const auto second = identifier.find('_', first + 1);
    if (second == std::string_view::npos)
        return std::string(identifier);
    // For "at_0_AB_1" the underscores found are at 2 and 4, the middle part "0" is a number, and
    // the result is "AB_1"; later underscores stay. "at_x_AB" comes back whole.
    if (identifier.substr(0, first) == "at" && isDecimalInteger(identifier.substr(first + 1, second - first - 1)))
        return std::string(identifier.substr(second + 1));
    return std::string(identifier);
}

}  // namespace ostrel
