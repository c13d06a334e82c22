#include "ostrelkit/detection/TextProfile.h"

#include "ostrelkit/detection/BIP39Wordlist.h"

#include <algorithm>

namespace ostrel {

TextProfile::TextProfile(U16View text, bool gated)
{
    if (!gated) {
        digits = bipWords = bipRun = longestToken = colons = longestDigitRun = unbounded;
        longTokens = {IntRange{0, static_cast<int64_t>(text.size())}};
        nonASCII = true;
        open = true;
        return;
    }
    lower.resize(text.size());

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

    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const auto position = static_cast<int64_t>(i);
        if (unit >= 0x80) {
            nonASCII = true;
            lower[i] = static_cast<char>(0x80);
        } else {
            lower[i] = static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit | 0x20 : unit);
        }
        if (unit >= u'0' && unit <= u'9') {
            ++digits;
            longestDigitRun = std::max(longestDigitRun, ++digitRun);
        } else {
            digitRun = 0;
        }
        if (unit == u':')
            ++colons;
        if (unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r')
            endToken(position);
        else if (tokenStart < 0)
            tokenStart = position;
        const char16_t folded = unit | 0x20;
        if (unit < 0x80 && folded >= u'a' && folded <= u'z') {
            ++letters;
            if (letters <= 8)
                packed = (packed << 8) | folded;
        } else {
            endWord();
        }
    }
    endToken(static_cast<int64_t>(text.size()));
    endWord();
}

bool TextProfile::has(std::string_view word) const
{
    if (open)
        return true;
    if (lower.size() < word.size())
        return false;
    return std::string_view(lower).find(word) != std::string_view::npos;
}

bool TextProfile::hasAny(std::span<const std::string_view> words) const
{
    if (words.empty())
        return false;
    if (open)
        return true;
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
        return !word.empty() && lower.size() >= word.size() && std::string_view(lower).find(word) != std::string_view::npos;
    });
}

bool TextProfile::hasAny(std::initializer_list<std::string_view> words) const
{
    return hasAny(std::span<const std::string_view>(words.begin(), words.size()));
}

}  // namespace ostrel
