/*
 * Builds the text that message search runs over. The constructor folds and lower-cases the
 * messages and joins them with line feeds; folding takes line feeds out of the messages
 * themselves, so those in the haystack mark message boundaries. fold walks ASCII by byte and other
 * text by grapheme, and both walks feed joinPieces.
 */
#include "ostrelkit/conversations/ConversationContent.h"

#include "ostrelkit/base/Text.h"

#include <unicode/utf8.h>

namespace ostrel {
namespace {

bool isAsciiWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first code point decides for the whole cluster. The character must not be empty, since
// U8_NEXT reads its first byte without a length check.
bool startsWithWhitespace(std::string_view character)
{
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
    // U8_NEXT gives a negative value for an ill-formed sequence, which must be ruled out before
    // the cast.
    return c >= 0 && isWhitespaceOrNewline(static_cast<char32_t>(c));
}

// Appends the characters that `forEachCharacter` hands over, each run of separators
// between two of them as one space.
template <class Pieces>
void joinPieces(std::string& out, Pieces&& forEachCharacter)
{
    bool pendingSpace = false;
    forEachCharacter([&](std::string_view character, bool isSeparator) {
        if (isSeparator) {
            // The space waits for the next character, so separators at the end add nothing, and an
            // empty out drops those at the start: "  a \n b " becomes "a b". out must therefore
            // start empty.
            pendingSpace = !out.empty();
            return;
        }
        if (pendingSpace) {
            out += ' ';
            pendingSpace = false;
        }
        out += character;
    });
}

}  // namespace

std::string ConversationContent::fold(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    if (isAscii(text)) {
        // ASCII: every character is one byte, except CR LF, and both of those are
        // separators anyway.
        joinPieces(out, [&](auto&& emit) {
            for (size_t i = 0; i < text.size(); ++i)
                emit(text.substr(i, 1), isAsciiWhitespace(text[i]));
        });
        return out;
    }
    // An empty string here stands for "already valid" and saves a copy; empty text took the ASCII
    // path above.
    const std::string repaired = isValidUtf8(text) ? std::string() : toValidUtf8(text);
    const std::string_view valid = repaired.empty() ? text : std::string_view(repaired);
    // The offsets include both ends, so n characters have n + 1 bounds.
    const std::vector<size_t> bounds = graphemeBoundaries(valid);
    joinPieces(out, [&](auto&& emit) {
        for (size_t i = 0; i + 1 < bounds.size(); ++i) {
            const std::string_view character = valid.substr(bounds[i], bounds[i + 1] - bounds[i]);
            emit(character, startsWithWhitespace(character));
        }
    });
    return out;
}

// texts is moved from before the body runs, so the body reads the member.
ConversationContent::ConversationContent(std::vector<std::string> texts) : messages(std::move(texts))
{
    size_t size = 0;
    for (const std::string& message : messages)
        size += message.size() + 1;
    haystack.reserve(size);
    // A flag, not a test for an empty haystack: when the first message folds to nothing, its
    // separator must still be written, as in "" and "a" giving "\na".
    bool first = true;
    for (const std::string& message : messages) {
        if (!first)
            haystack += '\n';
        first = false;
        haystack += lowercased(fold(message));
    }
    haystack.shrink_to_fit();
}

}  // namespace ostrel
