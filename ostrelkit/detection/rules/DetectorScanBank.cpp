// The bank group: IBANs by their check digits and country lengths, US routing numbers by
// their checksum and a nearby keyword, account numbers after an account label, and UK
// sort codes. The four sub-rules run independently, in that order.

#include "ostrelkit/detection/rules/DetectorScan.h"

#include <unordered_map>

namespace ostrel {
namespace {

const DetectorRegex ibanCandidate(
    uR"re((?i)(?<![A-Z0-9])[A-Z]{2}[0-9]{2}(?:[ ]?[A-Z0-9]{4}){2,7}(?:[ ]?[A-Z0-9]{1,4})?(?![A-Z0-9]))re");
const DetectorRegex routingCandidate(uR"re((?<![0-9])[0-9]{9}(?![0-9]))re");
const DetectorRegex routingKeyword(uR"re((?i)\b(?:routing|aba|rtn|r/t|rt|wire|transit|ach|bank)\b)re");
const DetectorRegex accountNumber(
    uR"re((?i)\b(?:bank\s+account|account|acct|acc|a/c|checking|savings|chequing)\.?(?:\s+(?:number|no\.?|num|#))?\s*(?:is\b|was\b|[:#=])?\s*#?\s*([0-9](?:[0-9 \-]{4,22})[0-9])(?![0-9]))re");
const DetectorRegex sortCode(uR"re((?i)\bsort\s*code\s*(?:is\b|[:=])?\s*([0-9]{2}[\- ]?[0-9]{2}[\- ]?[0-9]{2})(?![0-9]))re");

constexpr std::string_view accountPrecheck[] = {"acc", "a/c", "checking", "savings", "chequing"};

// The full IBAN length of every country that issues them.
const std::unordered_map<std::u16string_view, size_t>& ibanLengths()
{
    static const std::unordered_map<std::u16string_view, size_t> lengths{
        {u"AD", 24}, {u"AE", 23}, {u"AL", 28}, {u"AT", 20}, {u"AZ", 28}, {u"BA", 20}, {u"BE", 16}, {u"BG", 22},
        {u"BH", 22}, {u"BR", 29}, {u"BY", 28}, {u"CH", 21}, {u"CR", 22}, {u"CY", 28}, {u"CZ", 24}, {u"DE", 22},
        {u"DK", 18}, {u"DO", 28}, {u"EE", 20}, {u"EG", 29}, {u"ES", 24}, {u"FI", 18}, {u"FO", 18}, {u"FR", 27},
        {u"GB", 22}, {u"GE", 22}, {u"GI", 23}, {u"GL", 18}, {u"GR", 27}, {u"GT", 28}, {u"HR", 21}, {u"HU", 28},
        {u"IE", 22}, {u"IL", 23}, {u"IQ", 23}, {u"IS", 26}, {u"IT", 27}, {u"JO", 30}, {u"KW", 30}, {u"KZ", 20},
        {u"LB", 28}, {u"LC", 32}, {u"LI", 21}, {u"LT", 20}, {u"LU", 20}, {u"LV", 21}, {u"LY", 25}, {u"MC", 27},
        {u"MD", 24}, {u"ME", 22}, {u"MK", 19}, {u"MR", 27}, {u"MT", 31}, {u"MU", 30}, {u"NL", 18}, {u"NO", 15},
        {u"PK", 24}, {u"PL", 28}, {u"PS", 29}, {u"PT", 25}, {u"QA", 29}, {u"RO", 24}, {u"RS", 22}, {u"SA", 24},
        {u"SC", 31}, {u"SD", 18}, {u"SE", 24}, {u"SI", 19}, {u"SK", 24}, {u"SM", 27}, {u"SV", 28}, {u"TL", 23},
        {u"TN", 24}, {u"TR", 26}, {u"UA", 29}, {u"VA", 22}, {u"VG", 24}, {u"XK", 20},
    };
    return lengths;
}

// Whether a prefix of a candidate, spaces removed, is an IBAN. Letters must be all upper or
// all lower case.
bool isIban(U16View prefix)
{
    U16String compact;
    bool upper = false;
    bool lower = false;
    for (const char16_t unit : prefix) {
        if (unit == u' ')
            continue;
        upper |= unit >= u'A' && unit <= u'Z';
        lower |= unit >= u'a' && unit <= u'z';
        compact.push_back(unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit);
    }
    if ((upper && lower) || compact.size() < 2)
        return false;
    const auto length = ibanLengths().find(U16View(compact).substr(0, 2));
    return length != ibanLengths().end() && length->second == compact.size() && DetectorScan::mod97(compact);
}

// Whether two letters stand right before two ASCII digits somewhere, as an IBAN candidate
// starts. Any non-ASCII unit counts as a letter: a case-insensitive [A-Z] also matches a
// few of them (the long s, the Kelvin sign).
bool mayHoldIban(U16View text)
{
    const auto letter = [](char16_t unit) {
        const auto folded = static_cast<char16_t>(unit | 0x20);
        return unit >= 0x80 || (folded >= u'a' && folded <= u'z');
    };
    const auto digit = [](char16_t unit) { return unit >= u'0' && unit <= u'9'; };
    for (size_t i = 0; i + 3 < text.size(); ++i)
        if (digit(text[i + 2]) && digit(text[i + 3]) && letter(text[i]) && letter(text[i + 1]))
            return true;
    return false;
}

}  // namespace

void DetectorScan::bank()
{
    // The candidate may have taken a group of the following text (a year after the IBAN):
    // shorter prefixes are tried until one is an IBAN.
    const bool ibanShape = !profile.prechecks || mayHoldIban(ns);
    for (const RegexMatch& match : ibanShape ? ibanCandidate.matches(ns) : std::vector<RegexMatch>{}) {
        const IntRange range = match.range();
        const U16View text = ns.substr(static_cast<size_t>(range.lower), static_cast<size_t>(range.length()));
        for (size_t n = text.size(); n >= 15; --n) {
            if (text[n - 1] == u' ')
                continue;
            if (isIban(text.substr(0, n))) {
                report({range.lower, range.lower + static_cast<int64_t>(n)}, SecretCategory::bankAccount);
                break;
            }
        }
    }

    if (profile.digits >= 9) {
        KeywordNear routingNear(*this, routingKeyword);
        for (const RegexMatch& match : routingCandidate.matches(ns)) {
            const Digits digits = digitsOf(match.range());
            if (digits.size() == 9 && abaRouting(digits) && routingNear(match.range(), 40))
                report(match.range(), SecretCategory::bankAccount);
        }
    }

    if (profile.hasAny(accountPrecheck))
        for (const RegexMatch& match : accountNumber.matches(ns))
            if (const auto number = match.group(1)) {
                const size_t count = digitsOf(*number).size();
                if (count >= 6 && count <= 17)
                    report(*number, SecretCategory::bankAccount);
            }

    if (profile.has("sort"))
        for (const RegexMatch& match : sortCode.matches(ns))
            if (const auto code = match.group(1))
                report(*code, SecretCategory::bankAccount);
}

}  // namespace ostrel
