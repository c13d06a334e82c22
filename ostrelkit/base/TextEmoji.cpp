/*
 * Finds the characters of a text that are drawn as emoji pictures. A cheap test on single UTF-16
 * units picks out candidate places; the lines holding them are then split into grapheme clusters,
 * and the Unicode emoji properties of each cluster decide. The unit test may pass text that turns
 * out to hold no emoji, so it serves as a filter and not as an answer.
 */
#include "ostrelkit/base/TextEmoji.h"

#include "ostrelkit/base/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace ostrel {
namespace {

constexpr char32_t textPresentationSelector = 0xFE0E;
constexpr char32_t emojiPresentationSelector = 0xFE0F;
constexpr char32_t combiningKeycap = 0x20E3;
constexpr char32_t zeroWidthJoiner = 0x200D;

bool hasEmojiProperty(char32_t scalar, UProperty property)
{
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), property) != 0;
}

std::vector<char32_t> clusterScalars(U16View text)
{
    std::vector<char32_t> scalars;
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c;
        U16_NEXT(text.data(), at, length, c);
        scalars.push_back(static_cast<char32_t>(c));
    }
    return scalars;
}

}  // namespace

bool mayBelongToEmoji(char16_t unit)
{
    // The range from 0x2000 also takes in the joiner 0x200D and the keycap mark 0x20E3, so "1"
    // followed by that mark is noticed through the mark, though the digit itself fails the test.
    return U16_IS_SURROGATE(unit) || (unit >= 0x2000 && unit <= 0x2BFF) || unit == 0x3030 || unit == 0x303D ||
           unit == 0x3297 || unit == 0x3299 || unit == emojiPresentationSelector;
}

bool mayHoldEmoji(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), mayBelongToEmoji);
}

bool showsAsEmoji(U16View character)
{
    if (character.empty())
        return false;
    const std::vector<char32_t> scalars = clusterScalars(character);
    const char32_t first = scalars.front();
    // Zero stands for a missing second scalar; it equals none of the selectors and is no emoji
    // modifier.
    const char32_t second = scalars.size() > 1 ? scalars[1] : 0;
    // An explicit request for text style has to be tested first, because the character's own
    // properties could otherwise make it a picture.
    if (second == textPresentationSelector)
        return false;
    if (u_stringHasBinaryProperty(reinterpret_cast<const UChar*>(character.data()),
                                  static_cast<int32_t>(character.size()), UCHAR_RGI_EMOJI) != 0)
        return true;
    if (hasEmojiProperty(first, UCHAR_EMOJI_PRESENTATION))
        return true;
    // Digits pass this test too, as they have the Emoji property, so a bare "1" must still fail
    // the checks below while "1" with a keycap mark succeeds.
    if (!hasEmojiProperty(first, UCHAR_EMOJI))
        return false;
    if (second == emojiPresentationSelector || second == combiningKeycap ||
        hasEmojiProperty(second, UCHAR_EMOJI_MODIFIER))
        return true;
    // A sequence joined to another emoji, written without the selectors the recommended
    // form has: the emoji font still draws it as one picture.
    for (size_t i = 1; i + 1 < scalars.size(); ++i)
        if (scalars[i] == zeroWidthJoiner && hasEmojiProperty(scalars[i + 1], UCHAR_EXTENDED_PICTOGRAPHIC))
            return true;
    return false;
}

std::vector<std::pair<size_t, size_t>> emojiCharacters(U16View text)
{
    std::vector<std::pair<size_t, size_t>> found;
    size_t at = 0;
    while (at < text.size()) {
        const size_t candidate = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                                              mayBelongToEmoji) -
                                 text.begin();
        if (candidate == text.size())
            break;
        // Walked a line at a time, from the start of the candidate's line: no character runs
        // across a line feed, and a selector or keycap mark belongs to the character before it.
        const size_t newline = candidate == 0 ? U16View::npos : text.rfind(u'\n', candidate - 1);
        // With "ab\n1" plus a keycap mark, the candidate is the mark at 4 and the newline is at 2,
        // so the stretch starts at 3 and takes in the digit. The pair found is (3, 5).
        const size_t start = newline == U16View::npos ? at : std::max(at, newline + 1);
        size_t end = text.find(u'\n', candidate);
        end = end == U16View::npos ? text.size() : end + 1;
        const U16View stretch = text.substr(start, end - start);
        const std::vector<size_t> boundaries = graphemeBoundaries(stretch);
        for (size_t i = 1; i < boundaries.size(); ++i) {
            const U16View character = stretch.substr(boundaries[i - 1], boundaries[i] - boundaries[i - 1]);
            if (std::any_of(character.begin(), character.end(), mayBelongToEmoji) && showsAsEmoji(character))
                found.emplace_back(start + boundaries[i - 1], start + boundaries[i]);
        }
        // `end` lies past the candidate, so the loop advances, and it falls just after a line feed
        // or at the end of the text, where a new character starts.
        at = end;
    }
    return found;
}

}  // namespace ostrel
