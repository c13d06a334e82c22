// Recovery keys (disk and account recovery keys, product keys, 1Password Secret Keys,
// backup codes, authenticator secrets and URIs) and wallet seed phrases. Every step sits
// behind its own test on the profile, so the expressions only run on texts that can hold
// their shape.

#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/detection/AsciiUnits.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

#include <unordered_set>

namespace ostrel {
namespace {

const DetectorRegex bitLocker(uR"re((?<![0-9\-])[0-9]{6}(?:-[0-9]{6}){7}(?![0-9\-]))re");
const DetectorRegex groupedKey(uR"re((?i)(?<![A-Z0-9\-])[A-Z0-9]{4}(?:-[A-Z0-9]{4}){5,7}(?![A-Z0-9\-]))re");
const DetectorRegex fiveByFive(uR"re((?i)(?<![A-Z0-9\-])[A-Z0-9]{5}(?:-[A-Z0-9]{5}){4}(?![A-Z0-9\-]))re");
// A 1Password Secret Key: the version "A3", the account's six characters, optionally six
// more, then five groups of five.
const DetectorRegex onePasswordSecretKey(
    uR"re((?i)\bA3-[A-Z0-9]{6}-(?:[A-Z0-9]{6}-)?[A-Z0-9]{5}(?:-[A-Z0-9]{5}){4}\b)re");
const DetectorRegex digitGroups5x6(uR"re((?<![0-9])[0-9]{5}(?: [0-9]{5}){5}(?![0-9]))re");
const DetectorRegex digitGroups4x16(uR"re((?<![0-9])[0-9]{4}(?: [0-9]{4}){15}(?![0-9]))re");
const DetectorRegex recoveryKeyword(
    uR"re((?i)recovery|filevault|bitlocker|apple\s?id|apple\s+account|backup|product\s+key|license\s+key|activation|\bkey\b)re");
const DetectorRegex backupKeyword(
    uR"re((?i)(?:backup|recovery|2fa|two[- ]factor|one[- ]time|scratch|emergency|verification)\s+codes?)re");
const DetectorRegex backupCode(
    uR"re((?<![\w\-])(?:[0-9a-zA-Z]{5}-[0-9a-zA-Z]{5}|[0-9]{4} [0-9]{4}|[0-9]{6,10}|[A-Z0-9]{4}-[A-Z0-9]{4}|[a-z0-9]{10})(?![\w\-]))re");
const DetectorRegex totpKeyword(uR"re((?i)secret|setup\s+key|2fa\s+key|authenticator|totp|otp\s+key|seed\s+key|mfa)re");
const DetectorRegex base32(
    uR"re((?<![A-Za-z0-9])(?:[A-Z2-7]{4}(?: ?[A-Z2-7]{4}){3,15}|[a-z2-7]{4}(?: ?[a-z2-7]{4}){3,15})(?![A-Za-z0-9]))re");
const DetectorRegex otpauth(uR"re(otpauth(?:-migration)?://\S+)re");
const DetectorRegex seedKeyword(
    uR"re((?i)\b(?:seed|recovery\s+phrase|recovery\s+words|mnemonic|secret\s+(?:recovery\s+)?phrase|backup\s+phrase|wallet|metamask|ledger|trezor|phantom|exodus|trust\s+wallet|coinbase|12\s+words|24\s+words|twelve\s+words)\b)re");

// Every block of a BitLocker recovery password is a multiple of 11.
bool bitLockerBlocks(U16View text)
{
    int block = 0;
    for (const char16_t unit : text) {
        if (unit == u'-') {
            if (block % 11 != 0)
                return false;
            block = 0;
        } else {
            block = block * 10 + (unit - u'0');
        }
    }
    return block % 11 == 0;
}

// Whether the text has a run of 29 units that a grouped key could be made of: letters,
// digits and hyphens. Any non-ASCII unit counts, as a case-insensitive [A-Z] matches a few.
bool mayHoldGroupedKey(U16View text)
{
    size_t run = 0;
    for (const char16_t unit : text) {
        const auto folded = static_cast<char16_t>(unit | 0x20);
        const bool part = unit >= 0x80 || (folded >= u'a' && folded <= u'z') || (unit >= u'0' && unit <= u'9') ||
                          unit == u'-';
        run = part ? run + 1 : 0;
        if (run >= 29)
            return true;
    }
    return false;
}

}  // namespace

void DetectorScan::recoveryKeys()
{
    const auto reportAll = [&](const DetectorRegex& regex) {
        for (const RegexMatch& match : regex.matches(ns))
            report(match.range(), SecretCategory::recoveryKey);
    };

    if (profile.digits >= 48)
        for (const RegexMatch& match : bitLocker.matches(ns))
            if (bitLockerBlocks(slice(ns, match.range())))
                report(match.range(), SecretCategory::recoveryKey);

    if (profile.longestToken >= 29 && profile.has("-") && (!profile.prechecks || mayHoldGroupedKey(ns))) {
        std::optional<std::vector<IntRange>> keywords;
        std::optional<bool> keywordInContext;
        for (const DetectorRegex* form : {&groupedKey, &fiveByFive})
            for (const RegexMatch& match : form->matches(ns)) {
                const U16View text = slice(ns, match.range());
                if (std::none_of(text.begin(), text.end(), isAsciiDigit) ||
                    std::none_of(text.begin(), text.end(), isAsciiLetter))
                    continue;
                // Capitals alone mark a product or recovery key; other keys need a keyword.
                bool hit = form == &groupedKey && uppercased(text) == text;
                if (!hit && !keywords) {
                    keywords.emplace();
                    for (const RegexMatch& keyword : recoveryKeyword.matches(ns))
                        keywords->push_back(keyword.range());
                }
                hit = hit || isNear(match.range(), *keywords, 60);
                if (!hit && context) {
                    if (!keywordInContext)
                        keywordInContext = recoveryKeyword.matchesAnywhere(*context);
                    hit = *keywordInContext;
                }
                if (hit)
                    report(match.range(), SecretCategory::recoveryKey);
            }
    }

    if (profile.has("a3-"))
        reportAll(onePasswordSecretKey);

    if (profile.digits >= 30) {
        reportAll(digitGroups5x6);
        reportAll(digitGroups4x16);
    }

    // Codes listed after the words "backup codes". The search after a later phrase runs
    // into the codes found after an earlier one; from the first code both searches share,
    // they find the same codes, so it stops there rather than report them all again.
    if (profile.has("code")) {
        std::unordered_set<IntRange> found;
        for (const RegexMatch& keyword : backupKeyword.matches(ns))
            backupCode.forEachMatch(ns, keyword.range().upper, static_cast<int64_t>(ns.size()),
                                    [&](const RegexMatch& match) {
                                        if (!found.insert(match.range()).second)
                                            return false;
                                        const U16View text = slice(ns, match.range());
                                        if (std::any_of(text.begin(), text.end(), isAsciiDigit))
                                            report(match.range(), SecretCategory::recoveryKey);
                                        return true;
                                    });
    }

    const bool aboutAuthenticator = profile.hasAny(DetectorScan::authenticatorWords) ||
                                    (contextProfile && contextProfile->hasAny(DetectorScan::authenticatorWords));
    if (profile.longestToken >= 4 && aboutAuthenticator &&
        (totpKeyword.matchesAnywhere(ns) || (context && totpKeyword.matchesAnywhere(*context))))
        for (const RegexMatch& match : base32.matches(ns)) {
            U16String secret;
            for (const char16_t unit : slice(ns, match.range()))
                if (unit != u' ')
                    secret.push_back(unit);
            const bool base32Digit = std::any_of(secret.begin(), secret.end(),
                                                 [](char16_t unit) { return unit >= u'2' && unit <= u'7'; });
            if (secret.size() >= 16 && base32Digit && std::any_of(secret.begin(), secret.end(), isAsciiLetter))
                report(match.range(), SecretCategory::recoveryKey);
        }

    if (profile.has("otpauth"))
        reportAll(otpauth);
}

void DetectorScan::seeds()
{
    const bool keyword = seedKeyword.matchesAnywhere(ns) || (context && seedKeyword.matchesAnywhere(*context));
    for (const IntRange range : SecretDetector::seedRuns(ns, keyword))
        report(range, SecretCategory::seedPhrase);
}

}  // namespace ostrel
