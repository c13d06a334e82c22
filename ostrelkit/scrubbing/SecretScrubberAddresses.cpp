/*
 * Finds postal addresses in UTF-16 text with four patterns that differ in where the number, the
 * name and the street word stand. mayHoldAddress is a plain scan, free of regexes, that tells
 * whether some number has a fitting word beside it; addresses does not call it and runs all four
 * recognisers over the whole text. Each recogniser works alone, so their ranges go into one list,
 * which is sorted and then filtered through codeLikeAddress. Positions count UTF-16 units of the
 * text passed in.
 */
#include "ostrelkit/detection/DetectorRegex.h"
#include "ostrelkit/scrubbing/SecretScrubber.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ostrel {
namespace {

// Words that, after a number, show it to be a count, a time or an amount rather than a
// house number.
constexpr std::array<std::u16string_view, 55> notAfterStreetNumber{
    u"a",     u"am",    u"pm",      u"and",     u"or",     u"to",     u"of",    u"at",      u"in",    u"on",
    u"for",   u"the",   u"is",      u"x",       u"k",      u"min",    u"mins",  u"minute",  u"minutes",
    u"sec",   u"secs",  u"second",  u"seconds", u"hr",     u"hrs",    u"hour",  u"hours",   u"day",   u"days",
    u"week",  u"weeks", u"month",   u"months",  u"yr",     u"yrs",    u"year",  u"years",   u"times", u"more",
    u"people", u"ppl",  u"percent", u"dollars", u"bucks",  u"pts",    u"points", u"lbs",    u"games", u"out",
    u"left",  u"each",  u"per",     u"tickets", u"items",  u"things",
};

// Anchored at both ends, so the whole text must have this form: "AB-123" fits, "Flat AB-123" does
// not.
const DetectorRegex codeLike(u"^[A-Z]{2}-[0-9]+$");

// The recogniser of street addresses. A name word never is one of these little words, so
// that "3 dogs on the street" or "2 blocks down Main Street" give no address.
#define OSTREL_STOP                                                                                              \
    u"(?:a|am|pm|and|or|to|of|at|in|on|for|the|is|x|k|min|mins|minute|minutes|sec|secs|second|seconds|hr|hrs|"   \
    u"hour|hours|day|days|week|weeks|month|months|yr|yrs|year|years|times|more|people|ppl|percent|dollars|"     \
    u"bucks|pts|points|lbs|games|out|left|each|per|tickets|items|things|my|your|our|his|her|their|this|that|"   \
    u"these|those|down|up|across|along|near|from|by|with|was|were|are|we|i|you|he|she|it|they|be|not|no|"       \
    u"off|over|into|onto|past|some|any|all|an)"
// The lookahead bars a little word only when no letter or mark follows it: "at" is refused, while
// "Atwood" passes although it starts alike. The first branch takes ordinals, so "34th" can be a
// street name.
#define OSTREL_NAME_WORD \
    u"(?!(?i:" OSTREL_STOP u")(?![\\p{L}\\p{M}]))(?:[0-9]{1,3}(?i:st|nd|rd|th)|\\p{L}[\\p{L}\\p{M}'’\\-]*\\.?)"
#define OSTREL_CAP_WORD u"\\p{Lu}[\\p{L}\\p{M}'’.\\-]*"
// Short forms such as "st" also begin longer words. numberFirst therefore checks that no letter or
// digit follows the suffix; without that, "12 Oak Stone" would give "12 Oak St".
#define OSTREL_SUFFIX                                                                                            \
    u"(?i:street|st|avenue|ave|av|road|rd|boulevard|blvd|lane|ln|drive|dr|court|ct|place|pl|way|terrace|ter|"   \
    u"parkway|pkwy|circle|cir|highway|hwy|square|sq|trail|trl|crescent|cres|close|grove|gardens|gdns|row|mews|" \
    u"alley|aly|plaza|plz|expressway|freeway|turnpike)"
// "SW1A 2AA" splits into "SW", "1", "A", a space and "2AA"; in "M1 1AE" the optional unit after
// the first digit is absent.
#define OSTREL_UK_POSTCODE u"[A-Z]{1,2}[0-9][A-Z0-9]? ?[0-9][A-Z]{2}"
#define OSTREL_ZIP u"[0-9]{5}(?:-[0-9]{4})?"

// "221B Baker Street", "1600 Pennsylvania Ave NW, Washington, DC 20500", "12 W 34th St
// Apt 5", "10 Downing St, London SW1A 2AA".
const DetectorRegex numberFirst(
    u"(?<![\\p{L}\\p{N}.,])[0-9]{1,6}(?:[A-Za-z](?![\\p{L}\\p{N}]))?(?:[-/][0-9]{1,6}[A-Za-z]?)?,?[ \\t]+"
    u"(?:(?i:north|south|east|west|n|s|e|w|ne|nw|se|sw)\\.?[ \\t]+)?"
    u"(?:" OSTREL_NAME_WORD u"[ \\t]+){1,4}" OSTREL_SUFFIX u"\\.?"
    u"(?:[ \\t]+(?i:north|south|east|west|ne|nw|se|sw|n|s|e|w)\\.?)?(?![\\p{L}\\p{N}])"
    u"(?:,?[ \\t]+(?:(?i:apt|apartment|suite|ste|unit|flat|fl|floor|room|rm)\\.?[ \\t]*#?|#)[ \\t]*"
    u"[\\p{L}\\p{N}\\-]{1,6}(?![\\p{L}\\p{N}]))?"
    u"(?:,[ \\t]*" OSTREL_CAP_WORD u"(?:[ \\t]+" OSTREL_CAP_WORD u"){0,3}"
    u"(?:(?:,[ \\t]*|[ \\t]+)[A-Z]{2}(?:[ \\t]+" OSTREL_ZIP u")?|,?[ \\t]+" OSTREL_ZIP u"|,?[ \\t]+" OSTREL_UK_POSTCODE
    u")(?![\\p{L}\\p{N}]))?");

// "Hauptstraße 5", "Berliner Str. 12a, 10115 Berlin", "Keizersgracht 123", "Storgatan 4".
const DetectorRegex streetWordFirst(
    u"(?<![\\p{L}\\p{N}])(?:\\p{Lu}[\\p{L}\\p{M}\\-]+[ \\t]+)?(?:\\p{Lu}[\\p{L}\\p{M}\\-]*)?"
    u"(?i:straße|strasse|str\\.|weg|gasse|platz|allee|damm|ufer|laan|straat|gracht|gatan|vägen|vej|gade)"
    u"[ \\t]+[0-9]{1,5}[a-zA-Z]?(?![\\p{L}\\p{N}])"
    u"(?:,[ \\t]*[0-9]{4,5}[ \\t]+\\p{Lu}[\\p{L}\\p{M}\\-]*)?");

// "Via Roma 12", "Calle Mayor, 5", "Avenida Paulista 1578".
const DetectorRegex streetTypeFirst(
    u"(?<![\\p{L}\\p{N}])(?i:via|viale|piazza|corso|calle|avenida|rua|plaza|paseo|carrer|rue|avenue)[ \\t]+"
    u"(?:(?i:de la|de|del|des|du|di|da|do|dos|das|la|le|les|della|dei)[ \\t]+)?"
    u"(?:" OSTREL_CAP_WORD u"[ \\t]+){0,3}" OSTREL_CAP_WORD u",?[ \\t]+[0-9]{1,5}[a-zA-Z]?(?![\\p{L}\\p{N}])"
    u"(?:,[ \\t]*[0-9]{4,5}[ \\t]+\\p{Lu}[\\p{L}\\p{M}\\-]*)?");

// "12 rue de Rivoli", "5 bis avenue Foch".
const DetectorRegex numberThenStreetType(
    u"(?<![\\p{L}\\p{N}.,])[0-9]{1,5}(?:[ \\t]*(?i:bis|ter))?,?[ \\t]+"
    u"(?i:rue|avenue|boulevard|bd|chemin|allée|impasse|place|quai|cours)[ \\t]+"
    u"(?:(?i:de la|de|du|des|la|le|les|l['’]|d['’])[ \\t]*){0,2}" OSTREL_CAP_WORD u"(?:[ \\t]+" OSTREL_CAP_WORD
    u"){0,3}(?:,[ \\t]*[0-9]{5}[ \\t]+\\p{Lu}[\\p{L}\\p{M}\\-]*)?");

#undef OSTREL_STOP
#undef OSTREL_NAME_WORD
#undef OSTREL_CAP_WORD
#undef OSTREL_SUFFIX
#undef OSTREL_UK_POSTCODE
#undef OSTREL_ZIP

bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// A wide test on single units: from U+00C0 up everything counts except the multiplication and
// division signs. Accented letters pass, but so do curly quotes and each half of a surrogate pair,
// so it suits a first scan only.
bool isLetterLike(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
           (unit >= 0x00C0 && unit != 0x00D7 && unit != 0x00F7);
}

bool isCountWord(U16View word)
{
    // The list is in lower case, so "5 Minutes" needs folding before the comparison. Whole words
    // are compared: "Inner" is not caught by "in".
    const U16String lower = lowercased(word);
    return std::find(notAfterStreetNumber.begin(), notAfterStreetNumber.end(), U16View(lower)) !=
           notAfterStreetNumber.end();
}

// A number followed by a word that is not a count word: "12 Elm", "4b Rose".
bool numberThenWord(U16View text, size_t j)
{
    const size_t n = text.size();
    size_t k = j;
    // Steps over at most two letters joined to the number, such as the "b" of "4b Rose" or the
    // "th" of "34th Street". In "12Elm" a third letter follows, no separator is counted and the
    // answer is no.
    for (int letters = 0; letters < 2 && k < n && isLetterLike(text[k]); ++letters) {
        ++k;
        if (k >= n)
            return false;
    }
    size_t separators = 0;
    // A line break counts as a separator here, while the recognisers allow only spaces and tabs,
    // so a yes from the scan does not promise a match.
    while (k < n && (text[k] == u' ' || text[k] == u',' || text[k] == u'.' || text[k] == u'\n')) {
        ++k;
        ++separators;
    }
    // In "12a, 10115 Berlin" the 12 fails here because a digit follows the separators; the caller
    // then reaches 10115, which passes.
    if (k >= n || separators == 0 || !isLetterLike(text[k]))
        return false;
    size_t end = k;
    while (end < n && isLetterLike(text[end]))
        ++end;
    return !isCountWord(text.substr(k, end - k));
}

// A capitalised word, then spaces or commas, then the number: "Hauptstraße 5".
bool capitalisedWordThenNumber(U16View text, size_t i)
{
    if (i == 0)
        return false;
    size_t p = i;  // one past the unit looked at
    while (p > 0 && (text[p - 1] == u' ' || text[p - 1] == u','))
        --p;
    // p == i means that nothing separates the number from what precedes it; p == 0 means that only
    // spaces and commas do.
    if (p == 0 || p == i || !isLetterLike(text[p - 1]))
        return false;
    size_t start = p - 1;
    while (start > 0 && isLetterLike(text[start - 1]))
        --start;
    const char16_t first = text[start];
    // Capitals are recognised in ASCII and Latin-1 only, which covers the first letter of
    // "Österweg 5".
    return (first >= u'A' && first <= u'Z') || (first >= 0x00C0 && first <= 0x00DE);
}

}  // namespace

bool SecretScrubber::mayHoldAddress(U16View text)
{
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && isDigit(text[j]))
            ++j;
        // In "B12 Elm" the digits continue a word. The recognisers that begin with a number refuse
        // a letter before it too.
        const bool partOfWord = i > 0 && isLetterLike(text[i - 1]);
        if (!partOfWord && (numberThenWord(text, j) || capitalisedWordThenNumber(text, i)))
            return true;
        // Continues after the whole run; stepping by one unit would judge the "2" of "12" as a
        // number of its own.
        i = j;
    }
    return false;
}

bool SecretScrubber::codeLikeAddress(U16View text)
{
    return codeLike.firstMatch(text).has_value();
}

std::vector<IntRange> SecretScrubber::addresses(U16View text)
{
    std::vector<IntRange> found;
    // Two recognisers can claim overlapping text: "5 avenue Foch 12" gives "5 avenue Foch" and
    // "avenue Foch 12". Both ranges stay in the result, so a caller must cope with overlaps.
    for (const DetectorRegex* recogniser : {&numberFirst, &streetWordFirst, &streetTypeFirst, &numberThenStreetType})
        for (const RegexMatch& match : recogniser->matches(text))
            found.push_back(match.range());
    std::sort(found.begin(), found.end());
    std::erase_if(found, [&](const IntRange& range) {
        return codeLikeAddress(text.substr(static_cast<size_t>(range.lower), static_cast<size_t>(range.length())));
    });
    return found;
}

}  // namespace ostrel
