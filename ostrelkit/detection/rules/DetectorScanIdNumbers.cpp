// National identifiers of Canada, Australia, India, Brazil, France, Spain, Italy and the
// United Kingdom, the US Medicare number, and health-insurance member or record numbers.
// Each sub-rule pairs a candidate expression with its check digits, a keyword near the
// candidate (or in the previous message), or both.

#include "ostrelkit/detection/rules/DetectorScan.h"
#include "ostrelkit/detection/AsciiUnits.h"

namespace ostrel {
namespace {

// The second group captures the separator and `\2` demands the same one again, so "123-456-789"
// and "123456789" match while "123-456 789" does not. The digit guards at both ends keep it from
// matching inside a longer number.
const DetectorRegex nineDigits(uR"re((?<![0-9])([0-9]{3})([ \-]?)([0-9]{3})\2([0-9]{3})(?![0-9]))re");
const DetectorRegex sinKeyword(uR"re((?i)\b(?:SIN|NAS|social insurance)\b)re");
const DetectorRegex tfnKeyword(uR"re((?i)\b(?:tfn|tax file)\b)re");
const DetectorRegex aadhaar(uR"re((?<![0-9])[2-9][0-9]{3}([ \-]?)[0-9]{4}\1[0-9]{4}(?![0-9]))re");
const DetectorRegex aadhaarKeyword(uR"re((?i)\b(?:aadhaa?r|aadhar|uidai)\b)re");
// Matches in either case; the rule in `idNumbers()` then drops anything that is not wholly upper
// case.
const DetectorRegex pan(uR"re((?i)\b[A-Z]{3}[PCHFATBLJG][A-Z][0-9]{4}[A-Z]\b)re");
const DetectorRegex panKeyword(uR"re((?i)\bpan\b)re");
const DetectorRegex cpfFormatted(uR"re((?<![0-9])[0-9]{3}\.[0-9]{3}\.[0-9]{3}-[0-9]{2}(?![0-9]))re");
const DetectorRegex cpfPlain(uR"re((?<![0-9])[0-9]{11}(?![0-9]))re");
const DetectorRegex cpfKeyword(uR"re((?i)\bcpf\b)re");
// A candidate has 15 digits, or 14 when the fourth part is 2A or 2B. `nirValid` therefore gets the
// text itself, because `digitsOf` would drop that letter.
const DetectorRegex nir(
    uR"re((?<![0-9])[12] ?[0-9]{2} ?[0-9]{2} ?(?:[0-9]{2}|2A|2B) ?[0-9]{3} ?[0-9]{3} ?[0-9]{2}(?![0-9]))re");
const DetectorRegex dni(uR"re((?i)\b([XYZ]?)([0-9]{7,8})[ \-]?([A-Z])\b)re");
const DetectorRegex dniKeyword(uR"re((?i)\b(?:dni|nie|nif)\b)re");
const DetectorRegex codiceFiscale(uR"re((?i)\b[A-Z]{6}[0-9]{2}[A-EHLMPR-T][0-9]{2}[A-Z][0-9]{3}[A-Z]\b)re");
// The lookahead rules out whole prefixes and the two classes rule out single letters. No check
// digit follows, so a nearby keyword has to carry the rest of the decision.
const DetectorRegex ukNI(
    uR"re((?i)\b(?!BG|GB|NK|KN|TN|NT|ZZ)[A-CEGHJ-PR-TW-Z][A-CEGHJ-NPR-TW-Z] ?[0-9]{2} ?[0-9]{2} ?[0-9]{2} ?[A-D]\b)re");
const DetectorRegex ukNIKeyword(uR"re((?i)\b(?:NI|NINO|national insurance)\b)re");
const DetectorRegex nhs(uR"re((?<![0-9])[0-9]{3}([ \-]?)[0-9]{3}\1[0-9]{4}(?![0-9]))re");
const DetectorRegex nhsKeyword(uR"re((?i)\bnhs\b)re");
const DetectorRegex mbi(
    uR"re((?i)\b[1-9][AC-HJKMNP-RT-Y][AC-HJKMNP-RT-Y0-9][0-9]-?[AC-HJKMNP-RT-Y][AC-HJKMNP-RT-Y0-9][0-9]-?[AC-HJKMNP-RT-Y]{2}[0-9]{2}\b)re");
const DetectorRegex mbiKeyword(uR"re((?i)\b(?:medicare|mbi|beneficiary)\b)re");
// Only the value is captured, 6 to 20 units long. The separator after the label is optional, so an
// ordinary word can be captured too; the digit count in `idNumbers()` removes those.
const DetectorRegex memberID(
    uR"re((?i)\b(?:(?:member|subscriber|policy|insurance|medicaid|medicare|patient|health\s+plan|group)\s+(?:id|number|no\.?|#)|MRN|medical\s+record(?:\s+number)?)\s*(?:is\b|[:#])?\s*#?\s*([A-Z0-9][A-Z0-9\-]{5,19})\b)re");

constexpr std::string_view sinTfnPrecheck[] = {"sin", "nas", "social", "tfn", "tax"};
constexpr std::string_view aadhaarPrecheck[] = {"aadha", "uidai"};
constexpr std::string_view cpfPrecheck[] = {"cpf"};
constexpr std::string_view dniPrecheck[] = {"dni", "nie", "nif"};
// "ni" also occurs in "nino" but not in "national insurance", which is why the long form has its
// own entry.
constexpr std::string_view ukNIPrecheck[] = {"ni", "national insurance"};
constexpr std::string_view nhsPrecheck[] = {"nhs"};
constexpr std::string_view mbiPrecheck[] = {"medicare", "mbi", "beneficiary"};
constexpr std::string_view memberPrecheck[] = {"member",  "subscriber", "policy", "insurance", "medicaid", "medicare",
                                               "patient", "health",     "group",  "mrn",       "medical"};

// A group that took no part in the match becomes an empty view, which `dniLetterValid` reads as a
// number without a prefix.
U16View sliceOf(U16View text, std::optional<IntRange> range)
{
    return range ? slice(text, *range) : U16View();
}

}  // namespace

// Each rule goes from the cheapest test to the dearest: profile gate, candidate expression, check
// digits, then keyword distance. The rules don't look at each other's hits, so one number can be
// reported more than once.
void DetectorScan::idNumbers()
{
    // The previous message must count here because `KeywordNear` accepts a keyword from it. When a
    // question names the number and the reply holds only digits, a gate on this text alone would
    // skip the reply.
    const auto inTextOrContext = [&](std::span<const std::string_view> words) {
        return profile.hasAny(words) || (contextProfile && contextProfile->hasAny(words));
    };
    // Distance plays no part in this test, unlike in `KeywordNear`.
    const auto anywhere = [&](const DetectorRegex& keyword) {
        return keyword.matchesAnywhere(ns) || (context && keyword.matchesAnywhere(*context));
    };
    // Candidates that pass `valid`, whose keyword (when there is one) lies within `within`.
    const auto reportChecked = [&](const DetectorRegex& candidate, const DetectorRegex* keyword, int64_t within,
                                   auto&& valid) {
        // Stays empty for a rule without a keyword, and `within` is then unused. One object serves
        // all candidates of the call, so its cached keyword matches are reused.
        std::optional<KeywordNear> near;
        if (keyword)
            near.emplace(*this, *keyword);
        // `valid` runs first, so the keyword search only starts once a candidate has passed its
        // check.
        for (const RegexMatch& match : candidate.matches(ns))
            if (valid(match) && (!near || (*near)(match.range(), within)))
                report(match.range(), SecretCategory::idNumber);
    };

    // The same nine digits may be a Canadian SIN and an Australian TFN; each rule decides
    // alone and consolidation merges a number both report.
    if (profile.digits >= 9 && inTextOrContext(sinTfnPrecheck)) {
        // Matched once and walked twice, since both rules share the same candidate shape.
        const auto matches = nineDigits.matches(ns);
        KeywordNear sinNear(*this, sinKeyword);
        for (const RegexMatch& match : matches)
            if (luhn(digitsOf(match.range())) && sinNear(match.range(), 40))
                report(match.range(), SecretCategory::idNumber);
        // A second object is needed because each one caches the matches of a single keyword.
        KeywordNear tfnNear(*this, tfnKeyword);
        for (const RegexMatch& match : matches)
            if (tfnValid(digitsOf(match.range())) && tfnNear(match.range(), 40))
                report(match.range(), SecretCategory::idNumber);
    }

    // The keyword may stand anywhere in either message, so no distance is passed on and the check
    // digit decides for each candidate.
    if (inTextOrContext(aadhaarPrecheck) && anywhere(aadhaarKeyword))
        reportChecked(aadhaar, nullptr, 0, [&](const RegexMatch& m) { return verhoeff(digitsOf(m.range())); });

    if (profile.has("pan"))
        reportChecked(pan, &panKeyword, 30, [&](const RegexMatch& m) {
            const U16View text = slice(ns, m.range());
            return uppercased(text) == text;
        });

    // The shortest form has 11 digits. With dots and dash the shape and check digits are enough;
    // eleven bare digits also need the keyword within 30 units.
    if (profile.digits >= 11) {
        reportChecked(cpfFormatted, nullptr, 0, [&](const RegexMatch& m) { return cpfValid(digitsOf(m.range())); });
        if (inTextOrContext(cpfPrecheck))
            reportChecked(cpfPlain, &cpfKeyword, 30,
                          [&](const RegexMatch& m) { return cpfValid(digitsOf(m.range())); });
    }

    if (profile.digits >= 13)
        reportChecked(nir, nullptr, 0, [&](const RegexMatch& m) { return nirValid(slice(ns, m.range())); });

    if (inTextOrContext(dniPrecheck))
        reportChecked(dni, &dniKeyword, 30, [&](const RegexMatch& m) {
            return dniLetterValid(sliceOf(ns, m.group(1)), sliceOf(ns, m.group(2)), sliceOf(ns, m.group(3)));
        });

    // The expression spans exactly 16 letters and digits without a break (6+2+1+2+1+3+1), so a
    // text with no token that long cannot match.
    if (profile.longestToken >= 16)
        reportChecked(codiceFiscale, nullptr, 0, [&](const RegexMatch& m) { return codiceFiscaleValid(slice(ns, m.range())); });

    if (inTextOrContext(ukNIPrecheck))
        reportChecked(ukNI, &ukNIKeyword, 30, [](const RegexMatch&) { return true; });

    // The 3-3-4 grouping is also that of many phone numbers, so the check digit is paired with a
    // keyword.
    if (profile.digits >= 10 && inTextOrContext(nhsPrecheck))
        reportChecked(nhs, &nhsKeyword, 30, [&](const RegexMatch& m) { return nhsValid(digitsOf(m.range())); });

    if (inTextOrContext(mbiPrecheck))
        reportChecked(mbi, &mbiKeyword, 40, [](const RegexMatch&) { return true; });

    // In "member number required" the expression captures "required", which has no digits and
    // fails the minimum of four. The hit covers the value and leaves the label out.
    if (profile.hasAny(memberPrecheck))
        for (const RegexMatch& match : memberID.matches(ns))
            if (const auto value = match.group(1))
                if (digitsOf(*value).size() >= 4)
                    report(*value, SecretCategory::idNumber);
}

}  // namespace ostrel
