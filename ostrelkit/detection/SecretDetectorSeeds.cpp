/*
 * Splits a text into words of ASCII letters and looks for runs of words from the seed list. A run
 * without a stray word is searched for a phrase whose checksum holds; with the keyword flag, a run
 * that is long enough counts even without one. Whatever stands between words is ignored, so a
 * numbered list can still form a run.
 */
#include "ostrelkit/detection/BIP39Wordlist.h"
#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {
namespace {

struct Word {
    IntRange range;
    std::string lower;
    bool listed = false;
};

// The words of a text: every run of ASCII letters, lower-cased, with its range.
std::vector<Word> asciiWords(U16View text)
{
    std::vector<Word> words;
    for (size_t i = 0; i < text.size();) {
        const auto isLetter = [&](size_t at) {
            const char16_t folded = text[at] | 0x20;
            return text[at] < 0x80 && folded >= u'a' && folded <= u'z';
        };
        if (!isLetter(i)) {
            ++i;
            continue;
        }
        Word word;
        const size_t start = i;
        while (i < text.size() && isLetter(i))
            word.lower.push_back(static_cast<char>(text[i++] | 0x20));
        word.range = {static_cast<int64_t>(start), static_cast<int64_t>(i)};
        word.listed = word.lower.size() >= 3 && word.lower.size() <= 8 && BIP39Wordlist::contains(word.lower);
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace

std::vector<IntRange> SecretDetector::seedRuns(U16View text, bool keyword)
{
    const std::vector<Word> words = asciiWords(text);
    std::vector<IntRange> found;
    // The keyword path needs 11 words and the checksum path 12, so a shorter text can yield
    // nothing.
    if (words.size() < 11)
        return found;
    const size_t count = words.size();

    size_t i = 0;
    while (i < count) {
        if (!words[i].listed) {
            ++i;
            continue;
        }
        // The run covers the words from s up to, but not including, e.
        const size_t s = i;
        size_t e = i + 1;
        std::optional<size_t> bridged;
        while (e < count) {
            if (words[e].listed) {
                ++e;
                continue;
            }
            // With a seed keyword nearby one stray word (a typo, a filler) may sit inside
            // a phrase; a word of one or two letters ends it instead.
            if (keyword && !bridged && e + 1 < count && words[e + 1].listed && words[e].lower.size() >= 3) {
                bridged = e;
                ++e;
                continue;
            }
            break;
        }

        // A bridged run skips the checksum search, since it holds a word that is not on the list.
        if (!bridged) {
            bool reported = false;
            // Longer phrases are tried first, each at every start that fits: a run of 13 words has
            // two windows of 12, at s and s + 1. The first valid one ends the search, so a run
            // reports at most one phrase.
            for (const size_t length : {24, 21, 18, 15, 12}) {
                if (length > e - s)
                    continue;
                for (size_t p = s; p + length <= e && !reported; ++p) {
                    std::vector<std::string> phrase;
                    phrase.reserve(length);
                    for (size_t k = p; k < p + length; ++k)
                        phrase.push_back(words[k].lower);
                    if (seedChecksumValid(phrase)) {
                        found.push_back({words[p].range.lower, words[p + length - 1].range.upper});
                        reported = true;
                    }
                }
                if (reported)
                    break;
            }
            if (reported) {
                i = e;
                continue;
            }
        }
        // The stray word counts towards the length: 5 listed words, a stray one and 5 more make
        // 11.
        if (keyword && e - s >= 11) {
            found.push_back({words[s].range.lower, words[e - 1].range.upper});
            i = e;
            continue;
        }
        // After a bridge that led to nothing, the search resumes just behind the stray word, so
        // the words there can begin a run of their own.
        i = bridged ? *bridged + 1 : e;
    }
    return found;
}

}  // namespace ostrel
