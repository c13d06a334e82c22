/*
 * Writes messages as JSON Lines by appending straight to one output string. For each record it
 * decides whether the body needs redaction or name replacement, converts it to UTF-16 only then,
 * and writes the fields in a fixed order. The string writers copy plain ASCII directly and decode
 * the rest one character at a time for escaping. Aliases and the matcher are built once before the
 * loop, from all records, so a person has the same alias on every line.
 */
#include "ostrelkit/transcript/NameMatcher.h"
#include "ostrelkit/transcript/Transcript.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <unordered_set>

namespace ostrel::Transcript {
namespace {

void appendEscaped(std::string& out, UChar32 c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case 0x08: out += "\\b"; return;
    case 0x09: out += "\\t"; return;
    case 0x0A: out += "\\n"; return;
    case 0x0C: out += "\\f"; return;
    case 0x0D: out += "\\r"; return;
    default: break;
    }
    if (c < 0x20) {
        static constexpr char hex[] = "0123456789abcdef";
        out += "\\u00";
        out += hex[(c >> 4) & 0xF];
        out += hex[c & 0xF];
        return;
    }
    uint8_t buffer[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buffer, n, c);  // c is a scalar value here
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

// Printable ASCII other than the quote and the backslash is written as it is.
constexpr bool isPlain(uint32_t unit)
{
    // UTF-8 bytes from 0x80 and UTF-16 units beyond ASCII fail this test too, so both writers
    // decode them as whole characters.
    return unit >= 0x20 && unit < 0x80 && unit != '"' && unit != '\\';
}

void appendJsonString(std::string& out, U16View text)
{
    out += '"';
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        if (isPlain(text[static_cast<size_t>(i)])) {
            out += static_cast<char>(text[static_cast<size_t>(i++)]);
            continue;
        }
        UChar32 c;
        U16_NEXT_OR_FFFD(text.data(), i, length, c);  // a lone surrogate becomes U+FFFD
        appendEscaped(out, c);
    }
    out += '"';
}

void appendJsonString(std::string& out, std::string_view utf8)
{
    out += '"';
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        if (isPlain(bytes[i])) {
            // A whole run of plain bytes is appended at once; the UTF-16 writer has to narrow each
            // unit instead.
            const int32_t run = i;
            while (i < length && isPlain(bytes[i]))
                ++i;
            out.append(utf8.data() + run, static_cast<size_t>(i - run));
            continue;
        }
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        appendEscaped(out, c);
    }
    out += '"';
}

}  // namespace

std::string jsonString(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + 2);
    appendJsonString(out, utf8);
    return out;
}

std::string jsonString(U16View text)
{
    std::string out;
    out.reserve(text.size() + 2);
    appendJsonString(out, text);
    return out;
}

std::string jsonLines(std::span<const MessageRecord> records, const RedactionSet& redactions, bool anonymize,
                      const KnownNames& knownNames, const icu::TimeZone& timeZone)
{
    LocalClock clock(timeZone);
    AliasMap aliases;
    std::optional<NameMatcher> matcher;
    if (anonymize) {
        aliases = anonymizationMap(records, knownNames);
        matcher.emplace(aliases, knownNames);
    }
    // The result refers either to the map or to the label passed in, so the label must outlive its
    // use. Without anonymizing, the map is empty and every label comes back as it is.
    auto aliasOf = [&](const std::string& label) -> const std::string& {
        const auto found = aliases.find(label);
        return found != aliases.end() ? found->second : label;
    };

    std::string out;
    // A rough size, the body plus 64 bytes for the rest of the line, to limit regrowth; longer
    // lines still fit because the string grows.
    size_t estimate = 0;
    for (const MessageRecord& record : records)
        estimate += record.text.size() + 64;
    out.reserve(estimate);
    // The guids the set names, hashed: each record looks its guid up here, not in the set's tree.
    std::unordered_set<std::string_view> redactedGuids;
    redactedGuids.reserve(redactions.byGuid().size());
    for (const auto& [guid, held] : redactions.byGuid())
        redactedGuids.insert(guid);
    U16String text;
    std::vector<BodySplice::Substitution> subs;
    for (const MessageRecord& record : records) {
        // A message the set says nothing of, without names to replace, is written as read.
        const bool redacted = record.guid && redactedGuids.contains(*record.guid);
        // Both buffers are reused between records. The list must be emptied here because a record
        // that skips the block below would otherwise take over the last one's substitutions; the
        // old text is harmless, being read only when the list is not empty.
        subs.clear();
        if (redacted || matcher) {
            text = toUtf16(record.text);
            // A wholly redacted message is skipped before anything is appended, so it leaves no
            // partial line.
            if (redacted && BodySplice::coversWholeMessage(record.guid, static_cast<int64_t>(text.size()), redactions))
                continue;
            subs = BodySplice::substitutions(text, record.guid, redactions, matcher ? &*matcher : nullptr, false);
        }

        out += "{\"d\": ";
        appendJsonString(out, std::string_view(clock.stamp(record.date)));
        out += ", \"s\": ";
        appendJsonString(out, std::string_view(aliasOf(record.speaker)));
        out += ", \"m\": ";
        if (subs.empty())
            appendJsonString(out, std::string_view(record.text));
        else
            appendJsonString(out, U16View(BodySplice::apply(text, subs)));
        // A missing, empty or plain "iMessage" service adds no field, and "iMessageLite" is
        // written as "iMessage via satellite".
        if (record.service && !record.service->empty() && *record.service != "iMessage") {
            out += ", \"svc\": ";
            appendJsonString(out, std::string_view(*record.service == "iMessageLite" ? std::string("iMessage via satellite")
                                                                                     : *record.service));
        }
        if (!record.reactions.empty()) {
            out += ", \"reacts\": [";
            bool first = true;
            for (const Reaction& reaction : record.reactions) {
                if (!first)
                    out += ", ";
                first = false;
                out += "{\"by\": ";
                appendJsonString(out, std::string_view(aliasOf(reaction.by)));
                out += ", \"r\": ";
                appendJsonString(out, std::string_view(reaction.emoji));
                out += '}';
            }
            out += ']';
        }
        // Newlines inside values are escaped, so this one alone ends the record.
        out += "}\n";
    }
    return out;
}

}  // namespace ostrel::Transcript
