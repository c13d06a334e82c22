/*
 * Shortens text to names and capped strings without splitting a grapheme cluster. firstWords
 * breaks the text into lines, collapses each until one has words, and only then measures it, so
 * the limit counts the collapsed form. firstCharacters cuts the UTF-8 bytes directly and leaves
 * white space alone.
 */
#include "ostrelkit/prompts/PromptNaming.h"

#include "ostrelkit/base/Text.h"

#include <unicode/utf16.h>

#include <vector>

namespace ostrel::PromptNaming {
namespace {

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The text's lines; a CR LF pair is one break, and empty lines are dropped.
std::vector<U16String> lines(U16View text)
{
    std::vector<U16String> result;
    U16String line;
    for (size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (!isLineBreak(static_cast<char32_t>(c))) {
            line.append(text.substr(i - U16_LENGTH(c), U16_LENGTH(c)));
            continue;
        }
        if (c == 0x0D && i < text.size() && text[i] == 0x0A)
            ++i;
        if (!line.empty())
            result.push_back(std::move(line));
        // A moved-from string has an unspecified value, so it is cleared before the next line is
        // gathered.
        line.clear();
    }
    if (!line.empty())
        result.push_back(std::move(line));
    return result;
}

U16String collapseWhitespace(U16View line)
{
    U16String collapsed;
    U16String word;
    auto flush = [&] {
        if (word.empty())
            return;
        if (!collapsed.empty())
            collapsed.push_back(u' ');
        collapsed += word;
        word.clear();
    };
    for (size_t i = 0; i < line.size();) {
        const size_t start = i;
        UChar32 c;
        U16_NEXT(line.data(), i, line.size(), c);
        if (isWhitespaceOrNewline(static_cast<char32_t>(c)))
            flush();
        else
            word.append(line.substr(start, i - start));
    }
    flush();
    return collapsed;
}

}  // namespace

std::optional<std::string> firstWords(std::string_view text, size_t limit)
{
    U16String first;
    for (const U16String& line : lines(toUtf16(text))) {
        first = collapseWhitespace(line);
        if (!first.empty())
            break;
    }
    if (first.empty())
        return std::nullopt;
    // The boundaries include both ends, so there is one more of them than there are characters,
    // and boundaries[limit] is the offset just after the last character allowed.
    const auto boundaries = graphemeBoundaries(U16View(first));
    if (boundaries.size() - 1 <= limit)
        return toUtf8(first);
    U16View kept = U16View(first).substr(0, boundaries[limit]);
    // With limit 10, "Hello there friend" is first cut to "Hello ther", then at the space to
    // "Hello", giving "Hello…". A single long word has no space and is cut at the limit.
    if (const size_t space = kept.rfind(u' '); space != U16View::npos)
        kept = kept.substr(0, space);
    return toUtf8(trimPunctuationAndWhitespace(kept)) + "\u2026";
}

std::string firstCharacters(std::string_view text, size_t limit)
{
    const auto boundaries = graphemeBoundaries(text);
    if (boundaries.size() - 1 <= limit)
        return std::string(text);
    return std::string(text.substr(0, boundaries[limit]));
}

}  // namespace ostrel::PromptNaming
