/*
 * Writes the transcript's two command links and turns a clicked one back into an action. Both
 * readers rely on LinkParts::parse, which checks the characters and the scheme, drops the
 * fragment, then splits and decodes the query; each reader then compares the scheme and picks its
 * items by name. LinkClick::read asks the in-place reader first and the redaction reader second,
 * and applies the position limits that those two leave open. Failures travel up as nullopt and end
 * as monostate, which does nothing.
 */
#include "app/readingcore/TranscriptLinks.h"

#include <charconv>
#include <limits>

namespace ostrel {

namespace LinkParts {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Characters that may not stand unescaped anywhere in a URL.
bool isForbidden(unsigned char c)
{
    // Bytes from 0x7F up are refused, so non-ASCII text must arrive percent-encoded. A '%' passes
    // here; decode checks the escapes of the query.
    return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
           c == '{' || c == '|' || c == '}';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both hex digits must exist: "%41" passes with i = 0 and size 3, while "%4" is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. The result is raw bytes, with no check that they
        // form valid UTF-8.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

}  // namespace

std::string encode(std::string_view value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // A plain char may be signed; without the cast, a byte such as 0xC3 could shift to a
        // negative index into the digits.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
            continue;
        }
        out.push_back('%');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::optional<Parsed> parse(std::string_view link)
{
    for (const char ch : link)
        if (isForbidden(static_cast<unsigned char>(ch)))
            return std::nullopt;
    const size_t colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    Parsed parsed;
    parsed.scheme = std::string(link.substr(0, colon));
    for (size_t i = 0; i < parsed.scheme.size(); ++i) {
        const char c = parsed.scheme[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // The first character must be a letter; digits and "+-." are accepted from the second on.
        // Case is kept, so the readers' scheme comparison is case-sensitive.
        if (!letter && (i == 0 || !other))
            return std::nullopt;
    }
    std::string_view rest = link.substr(colon + 1);
    // The fragment goes before the search for '?', so a question mark behind '#' does not start a
    // query.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    const size_t question = rest.find('?');
    if (question == std::string_view::npos)
        return parsed;
    std::string_view query = rest.substr(question + 1);
    parsed.hasQuery = true;
    if (query.empty())
        return parsed;
    while (true) {
        const size_t amp = query.find('&');
        // Splitting comes before decoding, so an encoded "%26" or "%3D" stays inside its name or
        // value. When no '&' is left, npos makes substr take the whole rest.
        const std::string_view item = query.substr(0, amp);
        const size_t eq = item.find('=');
        QueryItem parsedItem;
        std::optional<std::string> name = decode(item.substr(0, eq));
        if (!name)
            return std::nullopt;
        parsedItem.name = std::move(*name);
        // "a" leaves the value unset and "a=" sets it to an empty string. Only the first '='
        // splits: "a=b=c" has the value "b=c".
        if (eq != std::string_view::npos) {
            std::optional<std::string> value = decode(item.substr(eq + 1));
            if (!value)
                return std::nullopt;
            parsedItem.value = std::move(*value);
        }
        parsed.query.push_back(std::move(parsedItem));
        if (amp == std::string_view::npos)
            break;
        // After a trailing '&' the rest is empty, and the next turn adds an item with an empty
        // name before the loop ends.
        query = query.substr(amp + 1);
    }
    return parsed;
}

std::optional<std::string> first(const Parsed& parsed, std::string_view name)
{
    // The first match decides even when it has no value: "lo&lo=5" gives nothing.
    for (const QueryItem& item : parsed.query)
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

std::optional<int64_t> integer(std::string_view text)
{
    // from_chars accepts a leading minus but no plus, so the plus is dropped first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    const bool negative = text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.front() == '+' || digits.front() == '-')
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone do not ensure a fit: 9223372036854775808 is one past the int64_t maximum and
    // comes back as an error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace LinkParts

namespace RedactionLink {

std::optional<std::string> url(const Transcript::RedactedMark& mark)
{
    // Encoding keeps a '&', '=' or '#' in the guid from being read as link syntax by parse.
    std::string link = std::string(scheme) + "://r?g=" + LinkParts::encode(mark.redaction.guid);
    if (const std::optional<IntRange>& range = mark.redaction.range)
        link += "&lo=" + std::to_string(range->lower) + "&hi=" + std::to_string(range->upper);
    return link;
}

std::optional<Redaction> redaction(std::string_view link)
{
    const std::optional<LinkParts::Parsed> parsed = LinkParts::parse(link);
    if (!parsed || parsed->scheme != scheme || parsed->query.empty())
        return std::nullopt;
    std::optional<std::string> guid;
    for (const LinkParts::QueryItem& item : parsed->query)
        if (item.name == "g") {
            // As in LinkParts::first, a bare "g" ends the search without a guid, whereas "g="
            // yields an empty one.
            guid = item.value;
            break;
        }
    if (!guid)
        return std::nullopt;
    auto number = [&](std::string_view name) -> std::optional<int64_t> {
        const std::optional<std::string> value = LinkParts::first(*parsed, name);
        return value ? LinkParts::integer(*value) : std::nullopt;
    };
    const std::optional<int64_t> lo = number("lo");
    const std::optional<int64_t> hi = number("hi");
    // A range needs both bounds. If one is absent or not an integer, the link still yields a
    // redaction, without a range.
    if (lo && hi) {
        if (*hi < *lo)
            return std::nullopt;
        return Redaction{std::move(*guid), IntRange{*lo, *hi}};
    }
    return Redaction{std::move(*guid), std::nullopt};
}

}  // namespace RedactionLink

namespace RedactInPlaceLink {

std::optional<std::string> url(UnitRange range)
{
    return std::string(scheme) + "://r?lo=" + std::to_string(range.location) + "&len=" + std::to_string(range.length);
}

std::optional<UnitRange> range(std::string_view link)
{
    const std::optional<LinkParts::Parsed> parsed = LinkParts::parse(link);
    if (!parsed || parsed->scheme != scheme || parsed->query.empty())
        return std::nullopt;
    const std::optional<std::string> lo = LinkParts::first(*parsed, "lo");
    const std::optional<std::string> len = LinkParts::first(*parsed, "len");
    const std::optional<int64_t> location = lo ? LinkParts::integer(*lo) : std::nullopt;
    const std::optional<int64_t> length = len ? LinkParts::integer(*len) : std::nullopt;
    if (!location || !length)
        return std::nullopt;
    return UnitRange{*location, *length};
}

}  // namespace RedactInPlaceLink

}  // namespace ostrel

namespace ostrel::LinkClick {

Action read(std::string_view link, int64_t payloadLength)
{
    // With a payload of 10 units, lo=8&len=2 is accepted and lo=8&len=3 is not. A range that fails
    // ends here and is not tried as a redaction link.
    if (const std::optional<UnitRange> range = RedactInPlaceLink::range(link)) {
        // Written so that no sum can overflow: lo + len <= length as len <= length - lo.
        if (range->location < 0 || range->length < 1 || range->location > payloadLength ||
            range->length > payloadLength - range->location)
            return std::monostate{};
        return Redact{*range};
    }
    if (std::optional<Redaction> redaction = RedactionLink::redaction(link)) {
        if (const std::optional<IntRange>& range = redaction->range) {
            // Since lower may not exceed upper, capping upper bounds both: 2147483647 passes,
            // 2147483648 does nothing.
            constexpr int64_t intMax = std::numeric_limits<int32_t>::max();
            if (range->lower < 0 || range->upper < range->lower || range->upper > intMax)
                return std::monostate{};
        }
        return ArmUnredact{std::move(*redaction)};
    }
    return std::monostate{};
}

}  // namespace ostrel::LinkClick
