#include "ostrelkit/extraction/Extractor.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/base/Utf8Scalars.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace ostrel {
namespace {

// Whether a line has a tab or two spaces in a row: a run `collapseSpaceRuns` would change.
bool hasSpaceRun(std::string_view line)
{
    return line.find('\t') != std::string_view::npos || line.find("  ") != std::string_view::npos;
}

// A character is white space to the trimming when every scalar of it is: a space with a
// combining mark on it is a visible character, not a space.
template <class InSet>
bool isWhitespaceCharacter(std::string_view character, InSet&& inSet)
{
    bool all = !character.empty();
    forEachScalar(character, [&](char32_t scalar, size_t, size_t) { all = all && inSet(scalar); });
    return all;
}

// The trimming when the white space at both ends is ASCII and meets ASCII: between two
// ASCII characters there is always a character boundary but inside CR LF, so each is a
// character of its own and no break iterator is needed. Nothing when a non-ASCII byte
// (perhaps a combining mark on a space) or CR LF meets the cut.
template <class InSet>
std::optional<std::string_view> trimAsciiCharacters(std::string_view text, InSet&& inSet)
{
    const auto isAscii = [](char c) { return static_cast<uint8_t>(c) < 0x80; };
    const auto trims = [&](char c) { return isAscii(c) && inSet(static_cast<char32_t>(c)); };
    size_t first = 0;
    while (first < text.size() && trims(text[first]))
        ++first;
    if (first < text.size() && (!isAscii(text[first]) || (first > 0 && text[first - 1] == '\r' && text[first] == '\n')))
        return std::nullopt;
    size_t last = text.size();
    while (last > first && trims(text[last - 1]))
        --last;
    if (last > first && (!isAscii(text[last - 1]) || (last < text.size() && text[last - 1] == '\r' && text[last] == '\n')))
        return std::nullopt;
    return text.substr(first, last - first);
}

template <class InSet>
std::string_view trimCharacters(std::string_view text, InSet&& inSet)
{
    if (text.empty())
        return text;
    // Most lines neither start nor end with white space: then no character needs a look.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    UChar32 head = 0, tail = 0;
    int32_t at = 0;
    U8_NEXT(bytes, at, length, head);
    at = length;
    U8_PREV(bytes, 0, at, tail);
    if (!(head >= 0 && inSet(static_cast<char32_t>(head))) && !(tail >= 0 && inSet(static_cast<char32_t>(tail))))
        return text;
    if (const auto trimmed = trimAsciiCharacters(text, inSet))
        return *trimmed;
    const std::vector<size_t> boundaries = graphemeBoundaries(text);
    size_t first = 0;
    size_t last = boundaries.size() - 1;  // characters [first, last)
    while (first < last &&
           isWhitespaceCharacter(text.substr(boundaries[first], boundaries[first + 1] - boundaries[first]), inSet))
        ++first;
    while (last > first &&
           isWhitespaceCharacter(text.substr(boundaries[last - 1], boundaries[last] - boundaries[last - 1]), inSet))
        --last;
    return text.substr(boundaries[first], boundaries[last] - boundaries[first]);
}

}  // namespace

bool Extractor::pythonWhitespace(char32_t scalar)
{
    switch (scalar) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F:
    case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return isSpaceOrTab(scalar);
    }
}

bool Extractor::hasObjectMark(std::string_view text)
{
    return text.find("\xEF\xBF\xBC") != std::string_view::npos;
}

bool Extractor::needsLineBreakNormalization(std::string_view text)
{
    // Eight bytes at a time while they are all printable ASCII (0x20 to 0x7F), which
    // need nothing; a word holding anything else is looked at byte by byte.
    constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        if ((((word - 0x20 * ones) | word) & highs) != 0)
            break;
    }
    for (const char ch : text.substr(at)) {
        const auto byte = static_cast<uint8_t>(ch);
        // 0xC2 and 0xE2 lead the encodings of NEL, LS and PS.
        if ((byte < 0x20 && byte != 0x09 && byte != 0x0A) || byte == 0xC2 || byte == 0xE2)
            return true;
    }
    return false;
}

std::string Extractor::normalizeLineBreaks(std::string_view text)
{
    if (!needsLineBreakNormalization(text))
        return std::string(text);

    std::string out;
    out.reserve(text.size());
    bool afterCarriageReturn = false;
    forEachScalar(text, [&](char32_t scalar, size_t begin, size_t end) {
        const bool wasCarriageReturn = afterCarriageReturn;
        afterCarriageReturn = scalar == 0x0D;
        if (scalar == 0x0A && wasCarriageReturn)
            return;  // CR LF is one break, already written
        if (scalar == 0x0D || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029)
            out += '\n';
        else if (scalar < 0x20 && scalar != 0x09 && scalar != 0x0A)
            out += ' ';
        else
            out.append(text.substr(begin, end - begin));
    });
    return out;
}

std::string Extractor::collapseSpaceRuns(std::string_view text)
{
    if (!hasSpaceRun(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    bool inRun = false;
    for (const std::string_view character : graphemes(text)) {
        if (character == " " || character == "\t") {
            if (!inRun)
                out += ' ';
            inRun = true;
        } else {
            out.append(character);
            inRun = false;
        }
    }
    return out;
}

bool Extractor::isNormalized(std::string_view text)
{
    if (text.empty())
        return true;
    // Only the first and the last scalar matter; the rest is a byte scan.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    UChar32 first = 0, last = 0;
    int32_t at = 0;
    U8_NEXT(bytes, at, length, first);
    at = length;
    U8_PREV(bytes, 0, at, last);
    if ((first >= 0 && pythonWhitespace(static_cast<char32_t>(first))) ||
        (last >= 0 && pythonWhitespace(static_cast<char32_t>(last))))
        return false;
    return text.find('\t') == std::string_view::npos && text.find('\n') == std::string_view::npos &&
           text.find("  ") == std::string_view::npos;
}

std::string Extractor::normalizeWhitespace(std::string_view text)
{
    if (isNormalized(text))
        return std::string(text);
    std::string joined;
    joined.reserve(text.size());
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                                         : end - start);
        // Most lines have no run to collapse: they are trimmed where they stand.
        if (!hasSpaceRun(line)) {
            joined.append(trimCharacters(line, pythonWhitespace));
        } else {
            const std::string collapsed = collapseSpaceRuns(line);
            joined.append(trimCharacters(collapsed, pythonWhitespace));
        }
        if (end == std::string_view::npos)
            break;
        joined += '\n';
        start = end + 1;
    }
    const std::string_view trimmed = trimCharacters(joined, pythonWhitespace);
    if (trimmed.size() == joined.size())
        return joined;
    return std::string(trimmed);
}

std::string Extractor::cleanTranscription(std::string_view text)
{
    std::string joined;
    std::string line;
    const auto flush = [&] {
        if (line.empty())
            return;
        if (!joined.empty())
            joined += ' ';
        joined += line;
        line.clear();
    };
    forEachScalar(text, [&](char32_t scalar, size_t begin, size_t end) {
        if ((scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029)
            flush();
        else
            line.append(text.substr(begin, end - begin));
    });
    flush();
    const std::string collapsed = collapseSpaceRuns(joined);
    return std::string(trimCharacters(collapsed, [](char32_t scalar) { return isSpaceOrTab(scalar); }));
}

}  // namespace ostrel
