/*
 * Finds runs of spelled digits and rewrites them as plain digits while keeping the link to the
 * text as written. A regular expression finds the single words, isChainSeparator decides whether
 * two neighbours belong together, and spellDigits collects the chains, leaves those that fail its
 * tests as they are and copies the text around the others. It carries the ranges of its input's
 * map over into the result, so it can work on text that has already been mapped.
 */
#include "ostrelkit/detection/DetectorRegex.h"
#include "ostrelkit/detection/TextNormalizer.h"

#include <algorithm>

namespace ostrel {
namespace {

// The lookarounds refuse a letter on either side, so the one in someone is not taken, while a
// digit or hyphen beside a word is allowed.
const DetectorRegex numberWord(
    u"(?i)(?<![\\p{L}])(zero|oh|one|two|three|four|five|six|seven|eight|nine)(?![\\p{L}])");

// The digit of a number word, looked up in lower case.
std::optional<char16_t> wordDigit(U16View word)
{
    static constexpr std::pair<std::u16string_view, char16_t> digits[] = {
        {u"zero", u'0'}, {u"oh", u'0'},  {u"one", u'1'},   {u"two", u'2'},   {u"three", u'3'}, {u"four", u'4'},
        {u"five", u'5'}, {u"six", u'6'}, {u"seven", u'7'}, {u"eight", u'8'}, {u"nine", u'9'},
    };
    const U16String lower = lowercased(word);
    for (const auto& [name, digit] : digits)
        if (lower == name)
            return digit;
    return std::nullopt;
}

bool isChainSeparator(U16View between)
{
    if (between.empty() || between.size() > 3)
        return false;
    for (const char16_t unit : between)
        if (unit != u' ' && unit != u',' && unit != u'-')
            return false;
    return true;
}

}  // namespace

NormalizedText TextNormalizer::spellDigits(NormalizedText input)
{
    const U16View text = input.text;
    const auto matches = numberWord.matches(text);
    if (matches.size() < 3)
        return input;

    // Chains of words with one to three separators (spaces, commas, hyphens) between them.
    std::vector<std::vector<IntRange>> kept;
    std::vector<IntRange> chain;
    const auto close = [&] {
        size_t notOh = 0;
        for (const IntRange word : chain)
            if (lowercased(text.substr(static_cast<size_t>(word.lower), static_cast<size_t>(word.length()))) != u"oh")
                ++notOh;
        // Under case-insensitive matching a word could in principle be spelled with a
        // character that only folds to ASCII; such a chain is left as written.
        const bool allDigits = std::all_of(chain.begin(), chain.end(), [&](IntRange word) {
            return wordDigit(text.substr(static_cast<size_t>(word.lower), static_cast<size_t>(word.length()))).has_value();
        });
        // At least two words must be something other than oh, so oh oh seven stays as written
        // while four oh seven becomes 407.
        if (chain.size() >= 3 && notOh >= 2 && allDigits)
            kept.push_back(chain);
        chain.clear();
    };
    for (const RegexMatch& match : matches) {
        const IntRange word = match.range();
        if (!chain.empty()) {
            const int64_t from = chain.back().upper;
            const U16View between = word.lower >= from
                                        ? text.substr(static_cast<size_t>(from), static_cast<size_t>(word.lower - from))
                                        : U16View();
            if (!isChainSeparator(between))
                close();
        }
        chain.push_back(word);
    }
    // The last chain has no following word that would close it.
    close();
    if (kept.empty())
        return input;

    // An empty map means that each unit stands for itself, so unit 5 gives the range 5 to 6.
    const auto spanOf = [&](size_t unit) -> IntRange {
        return input.map.empty() ? IntRange{static_cast<int64_t>(unit), static_cast<int64_t>(unit) + 1}
                                 : input.map[unit];
    };
    NormalizedText result;
    result.text.reserve(text.size());
    result.map.reserve(text.size());
    size_t at = 0;
    for (const auto& words : kept) {
        for (; at < static_cast<size_t>(words.front().lower); ++at) {
            result.text.push_back(text[at]);
            result.map.push_back(spanOf(at));
        }
        // The separators are left out: four two oh seven at position 0 becomes 4207 with the
        // ranges 0 to 4, 5 to 8, 9 to 11 and 12 to 17. From the first digit to the last they still
        // span the whole phrase.
        for (const IntRange word : words) {
            const auto digit = wordDigit(text.substr(static_cast<size_t>(word.lower), static_cast<size_t>(word.length())));
            // The value is present because close kept only chains in which each word has a digit.
            result.text.push_back(*digit);
            result.map.push_back({spanOf(static_cast<size_t>(word.lower)).lower,
                                  spanOf(static_cast<size_t>(word.upper - 1)).upper});
        }
        at = static_cast<size_t>(words.back().upper);
    }
    for (; at < text.size(); ++at) {
        result.text.push_back(text[at]);
        result.map.push_back(spanOf(at));
    }
    return result;
}

}  // namespace ostrel
