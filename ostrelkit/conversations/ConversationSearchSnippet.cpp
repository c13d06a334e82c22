/*
 * Cuts the excerpt shown under a message match out of the folded message. The query and each
 * message become lists of characters with case-insensitive keys, and the first contiguous run of
 * the query's keys gives a range of character positions. That range becomes byte offsets for
 * cutting the text, then UTF-16 units for the highlight, so the three ways of counting must not be
 * mixed.
 */
#include "ostrelkit/conversations/ConversationSearch.h"

#include "ostrelkit/base/Text.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr std::string_view ellipsis = "\u2026";

// A text cut into characters, each with the key under which it compares case-insensitively:
// its lower-case form in canonical composition.
struct KeyedCharacters {
    // Character i spans bounds[i] to bounds[i + 1], so there is one more bound than there are
    // keys.
    std::vector<size_t> bounds;  // byte offsets, both ends included
    std::vector<std::string> keys;

    explicit KeyedCharacters(std::string_view text)
    {
        if (isAscii(text)) {
            // CR LF never reaches here as a pair that matters: folded messages hold no
            // line breaks, and a query holding one matches nothing either way.
            bounds.resize(text.size() + 1);
            for (size_t i = 0; i <= text.size(); ++i)
                bounds[i] = i;
        } else {
            bounds = graphemeBoundaries(text);
        }
        keys.reserve(bounds.size() - 1);
        for (size_t i = 0; i + 1 < bounds.size(); ++i) {
            const std::string_view character = text.substr(bounds[i], bounds[i + 1] - bounds[i]);
            if (character.size() == 1) {
                const char c = character[0];
                keys.emplace_back(1, c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            } else {
                // Composing comes last, so "É" gets the same key whether it is stored as one
                // scalar or as a letter and an accent.
                keys.push_back(nfc(lowercased(character)));
            }
        }
    }

    size_t size() const { return keys.size(); }
};

// UTF-16 code units of well-formed UTF-8: one per scalar, two for a four-byte sequence.
int64_t utf16Length(std::string_view utf8)
{
    int64_t units = 0;
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        // Continuation bytes (10xxxxxx) add nothing, so the three-byte ellipsis counts as 1.
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

ConversationSearch::Snippet excerpt(std::string_view text, const std::vector<size_t>& bounds, size_t lower,
                                    size_t upper)
{
    const size_t count = bounds.size() - 1;
    constexpr size_t context = ConversationSearch::contextCharacters;
    // Compared before subtracting, since size_t would wrap below zero: a match at 50 starts the
    // excerpt at 14, one at 20 starts it at 0.
    const size_t start = lower > context ? lower - context : 0;
    const size_t end = std::min(count, upper + context);

    ConversationSearch::Snippet snippet;
    if (start > 0)
        snippet.text += ellipsis;
    const int64_t before = utf16Length(snippet.text);
    snippet.text += text.substr(bounds[start], bounds[end] - bounds[start]);
    if (end < count)
        snippet.text += ellipsis;
    // Counted from the start of the excerpt, ellipsis included: in a long ASCII message a
    // four-character match at 50 gives {37, 41}, after one unit of ellipsis and 36 of context.
    const int64_t lowerUnit = before + utf16Length(text.substr(bounds[start], bounds[lower] - bounds[start]));
    snippet.highlight = {lowerUnit, lowerUnit + utf16Length(text.substr(bounds[lower], bounds[upper] - bounds[lower]))};
    return snippet;
}

}  // namespace

std::optional<ConversationSearch::Snippet> ConversationSearch::snippet(const ConversationContent& content,
                                                                       std::string_view query)
{
    const std::string_view q = trimWhitespaceAndNewlines(query);
    if (q.empty())
        return std::nullopt;
    const KeyedCharacters needle(isValidUtf8(q) ? std::string(q) : toValidUtf8(q));
    for (const std::string& message : content.messages) {
        const std::string folded = ConversationContent::fold(message);
        // A character takes at least one byte, so a message with fewer bytes than the query has
        // characters is skipped before the costlier cutting.
        if (folded.size() < needle.size())
            continue;
        const KeyedCharacters characters(folded);
        const auto found =
            std::search(characters.keys.begin(), characters.keys.end(), needle.keys.begin(), needle.keys.end());
        if (found == characters.keys.end())
            continue;
        const auto lower = static_cast<size_t>(found - characters.keys.begin());
        // The bounds are offsets into the folded text, so the excerpt must be cut from that and
        // not from the stored message.
        return excerpt(folded, characters.bounds, lower, lower + needle.size());
    }
    return std::nullopt;
}

}  // namespace ostrel
