// What a password value looks like: the trims around a value and the plausibility test
// that tells "hunter2" from "reset", "$40" or a link.

#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {
namespace {

// The sets passed here hold no surrogate halves, so testing one unit at a time cannot split a
// pair.
bool inSet(char16_t unit, std::u16string_view set)
{
    return set.find(unit) != std::u16string_view::npos;
}

// The result is a view into the caller's text. A text made only of marks from the set comes back
// empty, because the second loop stops at start.
U16View trim(U16View text, std::u16string_view set)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && inSet(text[start], set))
        ++start;
    while (end > start && inSet(text[end - 1], set))
        --end;
    return text.substr(start, end - start);
}

constexpr std::u16string_view closingTrim = u".,;:!?)]}>\"'\u201D\u2019`";
constexpr std::u16string_view openingTrim = u"([{<\"'\u201C\u2018`";
constexpr std::u16string_view plausibleTrim = u".,;:!?)]\"'\u201D\u2019";

}  // namespace

// For ("hunter2"). the first pass takes the full stop, bracket and quote off the end, and the
// second takes the bracket and quote off the front.
U16String DetectorScan::plainValue(U16View text)
{
    return lowercased(trim(trim(text, closingTrim), openingTrim));
}

bool DetectorScan::plausibleSecret(U16View text)
{
    const U16View t = trim(text, plausibleTrim);
    const auto characters = graphemes(t);
    // Counted after trimming, so "a1b." has three characters and fails. It also guarantees that
    // front() below has an element.
    if (characters.size() < 4)
        return false;
    if (notAValue().contains(lowercased(t)))
        return false;
    const U16View first = characters.front();
    if ((first.size() == 1 && inSet(first[0], u"/~-<[{$%(")) || isCurrencySymbol(first))
        return false;
    // Must come before the final test, which "1,250" would pass as a number with a symbol.
    const bool amount = std::all_of(characters.begin(), characters.end(), [](U16View c) {
        return isNumber(c) || c == u"," || c == u"." || c == u"%" || isCurrencySymbol(c);
    });
    if (amount || t.find(u"://") != U16View::npos || t.starts_with(u"www."))
        return false;

    bool number = false, letter = false, symbol = false, upper = false, lower = false, upperAfterFirst = false;
    for (size_t i = 0; i < characters.size(); ++i) {
        const U16View c = characters[i];
        const bool isNum = isNumber(c);
        const bool isLet = isLetter(c);
        number |= isNum;
        letter |= isLet;
        symbol |= !isNum && !isLet;
        if (isUppercase(c)) {
            upper = true;
            upperAfterFirst |= i > 0;
        }
        lower |= isLowercase(c);
    }
    // "hunter2" passes by its digit, "Summer!" by its symbol and "passWord" by its inner capital;
    // "Reset" meets none of the three.
    return (number && (letter || symbol)) || (upper && lower && symbol) || (upperAfterFirst && lower);
}

}  // namespace ostrel
