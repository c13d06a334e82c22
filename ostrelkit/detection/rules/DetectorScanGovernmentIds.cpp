// US Social Security and taxpayer numbers, and passport and driving-licence numbers given
// with a label. The national identifiers of other countries are in idNumbers().

#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {
namespace {

const DetectorRegex ssnSeparated(
    uR"re((?<![0-9\-.])([0-9]{3})[ ]?([\-.])[ ]?([0-9]{2})[ ]?\2[ ]?([0-9]{4})(?![0-9\-]))re");
const DetectorRegex ssnSpaced(uR"re((?<![0-9\-])([0-9]{3}) ([0-9]{2}) ([0-9]{4})(?![0-9\-]))re");
const DetectorRegex ssnPlain(uR"re((?<![0-9\-])([0-9]{3})([0-9]{2})([0-9]{4})(?![0-9\-]))re");
const DetectorRegex ssnKeyword(
    uR"re((?i)\bssn\b|\bss\s?#|\bsocial\b|\bsoc\.?\s?sec|\bitin\b|\btax\s?id\b|\btin\b)re");
const DetectorRegex referenceBefore(
    uR"re((?i)\b(?:part|sku|order|case|invoice|inv|ticket|model|serial|item|ref|reference|tracking|confirmation|claim|policy|po|lot|batch|docket|file|patent|version|build|account|acct)\b[^\n]{0,14}$)re");
const DetectorRegex idDocument(
    uR"re((?i)(?<![A-Za-z])(?:passports?|pasaporte|passeport|reisepass|passaporto|paspoort|DL|driver'?s?\s+lic(?:en[cs]e)?\.?|driving\s+licen[cs]e|licen[cs]e|licencia(?:\s+de\s+conducir)?|permis\s+de\s+conduire|f[üu]hrerschein)(?![A-Za-z])(?:\s+(?:number|no\.?|num|nr\.?|#|n[uú]mero|num[ée]ro|nummer))?\s*(?:(?:is|es|est|ist|è)\b|[:#])?\s*#?\s*([A-Z]{0,2}[0-9]{5,13}|[A-Z]{5}[0-9]{6}[A-Z0-9]{5}|[A-Z0-9]{8,9}|[0-9]{1,4}(?:[ \-][0-9]{2,4}){1,3})(?![A-Za-z0-9]))re");
const DetectorRegex idDocumentFiller(
    uR"re((?i)(?<![A-Za-z])(?:passports?|pasaporte|passeport|reisepass|passaporto|paspoort|DL|driver'?s?\s+lic(?:en[cs]e)?\.?|driving\s+licen[cs]e|licen[cs]e|licencia(?:\s+de\s+conducir)?|permis\s+de\s+conduire|f[üu]hrerschein)\s+(?:number|no\.?|num|nr\.?|#|n[uú]mero|num[ée]ro|nummer)(?:\s+[A-Za-z']+){1,4}?\s*:\s*#?\s*([A-Z]{0,2}[0-9]{5,13}|[A-Z]{5}[0-9]{6}[A-Z0-9]{5}|[A-Z0-9]{8,9}|[0-9]{1,4}(?:[ \-][0-9]{2,4}){1,3})(?![A-Za-z0-9]))re");
const DetectorRegex passportKeyword(
    uR"re((?i)(?<![A-Za-z])(?:passports?|pasaporte|passeport|reisepass|passaporto|paspoort)(?![A-Za-z]))re");
const DetectorRegex passportListValue(uR"re((?<![A-Za-z0-9])(?:[A-Z]{1,2}[0-9]{7,8}|[0-9]{9})(?![A-Za-z0-9]))re");

constexpr std::string_view ssnPrecheck[] = {"ss", "social", "soc", "itin", "tax", "tin"};
constexpr std::string_view passportPrecheck[] = {"passport", "pasaporte",  "passeport",
                                                 "reisepass", "passaporto", "paspoort"};
// "hrerschein" finds Führerschein with or without its umlaut.
constexpr std::string_view licencePrecheck[] = {"dl", "driv", "licen", "permis", "hrerschein"};

// The decimal value of a captured number; a text that does not parse counts as 0.
int64_t numberIn(U16View text, std::optional<IntRange> range)
{
    if (!range || range->length() < 1 || range->length() > 9)
        return 0;
    int64_t value = 0;
    for (const char16_t unit : text.substr(static_cast<size_t>(range->lower), static_cast<size_t>(range->length()))) {
        if (unit < u'0' || unit > u'9')
            return 0;
        value = value * 10 + (unit - u'0');
    }
    return value;
}

bool shapeOf(U16View text, const RegexMatch& match, size_t area, size_t group, size_t serial)
{
    return DetectorScan::ssnShape(numberIn(text, match.group(area)), numberIn(text, match.group(group)),
                                  numberIn(text, match.group(serial)));
}

}  // namespace

void DetectorScan::ssns()
{
    KeywordNear ssnNear(*this, ssnKeyword);
    for (const RegexMatch& match : ssnSeparated.matches(ns)) {
        const IntRange range = match.range();
        if (!shapeOf(ns, match, 1, 3, 4))
            continue;
        if (ssnNear(range, 40)) {
            report(range, SecretCategory::ssn);
            continue;
        }
        // A reference word on the same line at most 14 characters before makes it an order
        // or part number. Such a word starts at most 26 units back (the longest is 12
        // letters), so the search looks at the last 40 units only: a text full of numbers
        // is not searched from its start for each of them.
        if (!referenceBefore.firstMatch(ns, std::max<int64_t>(0, range.lower - 40), range.lower))
            report(range, SecretCategory::ssn);
    }

    const bool precheck = profile.hasAny(ssnPrecheck) || (contextProfile && contextProfile->hasAny(ssnPrecheck));
    if (!precheck)
        return;
    const bool keywordAnywhere = ssnKeyword.matchesAnywhere(ns) || (context && ssnKeyword.matchesAnywhere(*context));
    if (keywordAnywhere)
        for (const RegexMatch& match : ssnSpaced.matches(ns))
            if (shapeOf(ns, match, 1, 2, 3))
                report(match.range(), SecretCategory::ssn);
    for (const RegexMatch& match : ssnPlain.matches(ns))
        if (shapeOf(ns, match, 1, 2, 3) && ssnNear(match.range(), 40))
            report(match.range(), SecretCategory::ssn);
}

bool DetectorScan::idValueOK(U16View value)
{
    int64_t numbers = 0;
    int64_t letters = 0;
    bool spaced = false;
    for (const U16View character : graphemes(value)) {
        numbers += isNumber(character) ? 1 : 0;
        letters += isLetter(character) ? 1 : 0;
        spaced |= character == u" " || character == u"-";
    }
    if (spaced)
        return numbers >= 7;
    if (letters == 0)
        return numbers >= 5;
    if (letters <= 2 && !value.empty() && isLetter(graphemes(value).front()))
        return numbers >= 5;
    const size_t length = graphemeCount(value);
    return uppercased(value) == value && numbers >= 4 && (length == 8 || length == 9);
}

void DetectorScan::ids()
{
    const bool passport = profile.hasAny(passportPrecheck);
    if (passport || profile.hasAny(licencePrecheck))
        for (const DetectorRegex* form : {&idDocument, &idDocumentFiller})
            for (const RegexMatch& match : form->matches(ns))
                if (const auto value = match.group(1))
                    if (idValueOK(ns.substr(static_cast<size_t>(value->lower), static_cast<size_t>(value->length()))))
                        report(*value, SecretCategory::idNumber);

    // A message about a passport gives away every passport-shaped number in it.
    if (passport && passportKeyword.matchesAnywhere(ns))
        for (const RegexMatch& match : passportListValue.matches(ns))
            report(match.range(), SecretCategory::idNumber);

    idNumbers();
}

}  // namespace ostrel
