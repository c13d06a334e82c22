/*
 * Finds e-mail addresses, both written with an at sign or a bracketed "at" and spelled out in
 * words. Each of the two patterns runs only when the TextProfile shows that it could match.
 * Matches of emailRegex must also pass keepEmail, while spokenEmail carries its own list of
 * domains and needs no second test.
 */
#include "ostrelkit/detection/DetectorRegex.h"
#include "ostrelkit/scrubbing/SecretScrubber.h"
#include "ostrelkit/detection/TextProfile.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <array>

namespace ostrel {
namespace {

// The atomic groups never give back what they took, so a long run with no at sign after it fails
// without retries at every shorter length.
const DetectorRegex emailRegex(
    u"(?i)(?<![\\p{L}\\p{N}._%+\\-])(?>[\\p{L}\\p{N}._%+\\-]{1,64}) ?(?:@|\\(at\\)|\\[at\\]|\\{at\\}) ?"
    u"(?:(?>[\\p{L}\\p{N}](?:[\\p{L}\\p{N}\\-]{0,61}[\\p{L}\\p{N}])?)(?:\\.|\\s?\\(dot\\)\\s?|\\s?\\[dot\\]\\s?))+"
    u"\\p{L}{2,24}(?![\\p{L}\\p{N}])");
// The barred words keep out ordinary speech: without them "look at the dot com" would match.
const DetectorRegex spokenEmail(
    u"(?i)(?<![\\p{L}\\p{N}._%+\\-])[\\p{L}\\p{N}._%+\\-]{1,64}\\s+at\\s+"
    u"(?!(?:the|this|that|a|an|my|your|our|his|her|their|it|home|work|least|most|all|once|last|first)\\b)"
    u"[\\p{L}\\p{N}\\-]{1,63}(?:\\s+dot\\s+[\\p{L}\\p{N}\\-]{1,63})*\\s+dot\\s+"
    u"(?:com|net|org|edu|gov|io|co|us|uk|de|fr|ca|au|me|info|biz|app|dev|ai|mx|es|it|nl|br|in|jp)"
    u"(?![\\p{L}\\p{N}])");

constexpr std::array<std::string_view, 4> emailNeedles{"@", "(at)", "[at]", "{at}"};

constexpr std::array<std::u16string_view, 28> commonTLDs{
    u"com", u"net", u"org", u"edu", u"gov", u"io", u"co", u"us", u"uk", u"de", u"fr", u"ca", u"au", u"me",
    u"info", u"biz", u"app", u"dev", u"ai", u"mx", u"es", u"it", u"nl", u"br", u"in", u"jp", u"ch", u"se",
};

bool isLetterAt(U16View text, size_t index)
{
    // Reads the whole scalar from either half of a surrogate pair, so lastLetterRun can step back
    // unit by unit. The index must lie inside the text.
    UChar32 scalar;
    U16_GET(text.data(), 0, static_cast<int32_t>(index), static_cast<int32_t>(text.size()), scalar);
    return isLetter(static_cast<char32_t>(scalar));
}

// The last run of letters of the matched text: its top-level domain.
U16String lastLetterRun(U16View matched)
{
    size_t end = matched.size();
    while (end > 0 && !isLetterAt(matched, end - 1))
        --end;
    size_t start = end;
    while (start > 0 && isLetterAt(matched, start - 1))
        --start;
    return lowercased(matched.substr(start, end - start));
}

// An address written with a space beside its at sign is taken only when it looks like an
// address and not like "meet me @ 5.30": it begins with a letter and ends in a common domain.
bool keepEmail(U16View matched)
{
    const bool spaced = matched.find(u" @") != U16View::npos || matched.find(u"@ ") != U16View::npos;
    if (!spaced)
        return true;
    const U16String tld = lastLetterRun(matched);
    // "me @ noon.today" fits emailRegex but ends in "today", which is not listed, so it is
    // dropped. The test for empty text must come before the read at index 0.
    return std::find(commonTLDs.begin(), commonTLDs.end(), U16View(tld)) != commonTLDs.end() && !matched.empty() &&
           isLetterAt(matched, 0);
}

}  // namespace

std::vector<IntRange> SecretScrubber::emails(U16View text, const TextProfile& profile)
{
    std::vector<IntRange> found;
    if (profile.hasAny(std::span<const std::string_view>(emailNeedles))) {
        for (const RegexMatch& match : emailRegex.matches(text)) {
            const IntRange range = match.range();
            if (keepEmail(text.substr(static_cast<size_t>(range.lower), static_cast<size_t>(range.length()))))
                found.push_back(range);
        }
    }
    // The pattern requires both words, so this gate loses no match.
    if (profile.open || (profile.has("at") && profile.has("dot")))
        for (const RegexMatch& match : spokenEmail.matches(text))
            found.push_back(match.range());
    return found;
}

}  // namespace ostrel
