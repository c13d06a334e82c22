/*
 * Reads a text once and keeps counts, token ranges, a lower-case copy and a table of byte pairs,
 * from which the word tests then answer. The constructor fills them in one loop, with small
 * helpers that close words, close tokens and record pairs. The tests consult the pair table first
 * and search the copy only if no pair is missing. An ungated profile skips the loop and is set up
 * to let texts through.
 */
#include "ostrelkit/detection/TextProfile.h"

#include "ostrelkit/detection/BIP39Wordlist.h"

#include <algorithm>

namespace ostrel {
namespace {

// Different pairs can share a bit, since a and ! have the same low five bits, so a set bit proves
// nothing and only a clear one does. For se the bit is 19 * 32 + 5 = 613, which is bit 37 of
// pairs[9].
size_t pairBit(uint8_t first, uint8_t second)
{
    return (static_cast<size_t>(first & 31u) << 5) | (second & 31u);
}

// Whether every adjacent pair of the word has its bit set; a word of one byte has none.
bool pairsPresent(const std::array<uint64_t, 16>& pairs, std::string_view word)
{
    for (size_t i = 1; i < word.size(); ++i) {
        const size_t bit = pairBit(static_cast<uint8_t>(word[i - 1]), static_cast<uint8_t>(word[i]));
        if (((pairs[bit >> 6] >> (bit & 63)) & 1) == 0)
            return false;
    }
    return true;
}

}  // namespace

TextProfile::TextProfile(U16View text, bool gated, bool withPrechecks)
{
    // lower stays empty here, so the word tests must look at open before they use it.
    if (!gated) {
        digits = bipWords = bipRun = longestToken = colons = longestDigitRun = unbounded;
        longTokens = {IntRange{0, static_cast<int64_t>(text.size())}};
        nonASCII = true;
        open = true;
        pairs.fill(~uint64_t{0});
        prechecks = false;
        return;
    }
    lower.resize(text.size());
    uint8_t previousByte = 0;

    int64_t digitRun = 0;
    int64_t tokenStart = -1;
    int64_t letters = 0;
    uint64_t packed = 0;
    int64_t currentRun = 0;
    int64_t previousRun = 0;
    bool afterOther = false;

    const auto endWord = [&] {
        if (letters == 0)
            return;
        // letters counts on past eight while packed stops there, so a longer word that begins like
        // a list word is turned away by its length.
        const bool listWord = letters >= 3 && letters <= 8 && BIP39Wordlist::containsPacked(packed);
        if (listWord) {
            ++bipWords;
            ++currentRun;
            afterOther = false;
            bipRun = std::max(bipRun, previousRun + currentRun);
        } else {
            // One other word bridges two runs; two in a row break them.
            if (afterOther) {
                currentRun = 0;
                previousRun = 0;
            } else {
                // Only the run just before is carried over: two list words, one other and one list
                // word give 2 + 1 = 3, but after a further other word only the 1 is left to build
                // on.
                previousRun = currentRun;
                currentRun = 0;
            }
            afterOther = true;
        }
        letters = 0;
        packed = 0;
    };
    const auto endToken = [&](int64_t end) {
        if (tokenStart < 0)
            return;
        const int64_t length = end - tokenStart;
        longestToken = std::max(longestToken, length);
        if (length >= 15)
            longTokens.push_back({tokenStart, end});
        tokenStart = -1;
    };

    const auto addPair = [&](size_t i, uint8_t byte) {
        if (i > 0) {
            const size_t bit = pairBit(previousByte, byte);
            pairs[bit >> 6] |= uint64_t{1} << (bit & 63);
        }
        previousByte = byte;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const auto position = static_cast<int64_t>(i);
        const char16_t folded = unit | 0x20;
        if (unit < 0x80 && folded >= u'a' && folded <= u'z') {
            // An ASCII letter, most units of a text: no digit, colon or token end.
            const auto byte = static_cast<uint8_t>(folded);
            lower[i] = static_cast<char>(byte);
            addPair(i, byte);
            digitRun = 0;
            if (tokenStart < 0)
                tokenStart = position;
            ++letters;
            if (letters <= 8)
                packed = (packed << 8) | folded;
            continue;
        }
        uint8_t byte = 0x80;
        if (unit >= 0x80)
            nonASCII = true;
        else
            byte = static_cast<uint8_t>(unit >= u'A' && unit <= u'Z' ? unit | 0x20 : unit);
        lower[i] = static_cast<char>(byte);
        addPair(i, byte);
        if (unit >= u'0' && unit <= u'9') {
            ++digits;
            longestDigitRun = std::max(longestDigitRun, ++digitRun);
        } else {
            digitRun = 0;
        }
        if (unit == u':')
            ++colons;
        // Only these four characters end a token, yet each unit that gets this far ends a word:
        // key:value is one token and two words.
        if (unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r')
            endToken(position);
        else if (tokenStart < 0)
            tokenStart = position;
        endWord();
    }
    endToken(static_cast<int64_t>(text.size()));
    endWord();
    if (!withPrechecks) {
        pairs.fill(~uint64_t{0});
        prechecks = false;
    }
}

bool TextProfile::has(std::string_view word) const
{
    if (open)
        return true;
    if (lower.size() < word.size() || !pairsPresent(pairs, word))
        return false;
    return std::string_view(lower).find(word) != std::string_view::npos;
}

bool TextProfile::hasAny(std::span<const std::string_view> words) const
{
    // This comes before the test of open, so an empty list gives false even for an ungated
    // profile.
    if (words.empty())
        return false;
    if (open)
        return true;
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
        // An empty word is passed over, as a search for it would succeed in every text.
        return !word.empty() && lower.size() >= word.size() && pairsPresent(pairs, word) &&
               std::string_view(lower).find(word) != std::string_view::npos;
    });
}

bool TextProfile::asciiMayHold(std::initializer_list<std::string_view> words) const
{
    // The Kelvin sign 0x212A can match a k when case is ignored but stands in lower as 128, so a
    // word missing there proves nothing once nonASCII is set.
    if (!prechecks || nonASCII)
        return true;
    return hasAny(words);
}

bool TextProfile::hasAny(std::initializer_list<std::string_view> words) const
{
    return hasAny(std::span<const std::string_view>(words.begin(), words.size()));
}

}  // namespace ostrel
