// The key group: vendor token forms inside long tokens, then the generic forms (AWS
// secrets near a keyword, HTTP credentials, secret URL parameters, labelled secrets, Basic
// credentials, raw private keys in hex, WIF or byte arrays, cookies and PEM private-key
// blocks). The sub-rules run independently; each sits behind a length or word test on the
// profile, so ordinary chat text pays for none of them.

#include "ostrelkit/base/Base64.h"
#include "ostrelkit/detection/AsciiUnits.h"
#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {
namespace {

// The guards on both sides make this exactly 40 units, so a slice of a longer Base64 text does not
// match.
const DetectorRegex awsSecret(uR"re((?<![A-Za-z0-9/+=])[A-Za-z0-9/+]{40}(?![A-Za-z0-9/+=]))re");
const DetectorRegex awsKeyword(uR"re((?i)aws|secret)re");
const DetectorRegex bearer(uR"re((?i)\bBearer\s+([A-Za-z0-9\-._~+/]{16,}=*))re");
// In "Authorization: Bearer ..." the word "Bearer" is shorter than 16 units and a space follows
// it, so this form finds nothing there and the `bearer` form takes the value.
const DetectorRegex authorization(uR"re((?i)\bauthorization:\s*(?:token\s+)?([A-Za-z0-9\-._~+/]{16,}=*))re");
const DetectorRegex urlSecretParameter(
    uR"re((?i)[?&#](?:token|access_token|refresh_token|id_token|api_?key|apikey|key|sig|signature|x-amz-signature|x-amz-credential|x-amz-security-token|x-goog-signature|secret|client_secret|auth|code|session|sid|otp)=([^&\s#]{8,}))re");
// Parts joined by `_` or `-` may surround the key word, as in `MY_API_KEY_V2=`. The value ends at
// white space, a quote, a comma or a semicolon.
const DetectorRegex namedSecret(
    uR"re((?i)(?<![A-Za-z0-9])(?:[A-Z0-9]+[_\-])*(?:SECRET|TOKEN|API[_\-]?KEY|APIKEY|ACCESS[_\-]?KEY|PRIVATE[_\-]?KEY|AUTH|CREDENTIALS?|CLIENT[_\-]?SECRET|SIGNING[_\-]?KEY|ENCRYPTION[_\-]?KEY)(?:[_\-][A-Z0-9]+)*\s*[:=]\s*["']?([^\s"',;]{8,}))re");
const DetectorRegex namedSecretWords(
    uR"re((?i)\b(?:api\s+key|access\s+token|auth\s+token|secret\s+key|client\s+secret|bot\s+token|private\s+key|token|secret)\s+(?:is|=|:)\s*["']?([A-Za-z0-9_\-+/=.]{16,}))re");
// Nothing but white space separates label and value here, so the form asks for 20 units and
// `keys()` also demands mixed character classes.
const DetectorRegex namedSecretBare(
    uR"re((?i)\b(?:api\s+key|access\s+token|auth\s+token|secret\s+key|client\s+secret|bot\s+token|token|secret|key)\s+([A-Za-z0-9_\-+/=.]{20,})(?![A-Za-z0-9_\-+/=.]))re");
const DetectorRegex basicAuth(uR"re((?i)\bBasic\s+([A-Za-z0-9+/]{8,}={0,2})(?![A-Za-z0-9+/=]))re");
// The lookbehind includes the colon and `x`, so a digest written as "sha256:" and 64 hex digits is
// not a candidate.
const DetectorRegex hex64(uR"re((?<![0-9a-fA-Fx:])(?:0x)?[0-9a-fA-F]{64}(?![0-9a-fA-F]))re");
const DetectorRegex hexKeyword(uR"re((?i)priv|private|secret|wallet|\bkey\b)re");
const DetectorRegex wif(uR"re(\b[5KLc9][1-9A-HJ-NP-Za-km-z]{50,51}\b)re");
// One number plus 31 to 63 more gives arrays of 32 to 64 numbers. Values up to 999 still match;
// `byteCount` sorts those out.
const DetectorRegex byteArray(uR"re(\[\s*[0-9]{1,3}(?:\s*,\s*[0-9]{1,3}){31,63}\s*\])re");
const DetectorRegex byteArrayKeyword(uR"re((?i)priv|private|secret|wallet|key|solana|phantom|keypair)re");
const DetectorRegex cookieHeader(uR"re((?i)\b(?:set-)?cookie:\s*(\S[^\n]{8,}))re");

constexpr std::string_view awsPrecheck[] = {"aws", "secret"};
constexpr std::string_view namedPrecheck[] = {"secret", "token", "key", "auth", "credential"};
constexpr std::string_view hexPrecheck[] = {"priv", "secret", "wallet", "key"};

// Gathers a keyword's matches for `isNear`. Unlike `KeywordNear`, this does not consult the
// previous message, so rules built on it need the keyword in the same text.
std::vector<IntRange> rangesOf(const DetectorRegex& regex, U16View text)
{
    std::vector<IntRange> ranges;
    for (const RegexMatch& match : regex.matches(text))
        ranges.push_back(match.range());
    return ranges;
}

// `letter` is separate from the two case flags because a letter need not have a case.
struct Classes {
    bool upper = false;
    bool lower = false;
    bool number = false;
    bool letter = false;
};

Classes classesOf(U16View text)
{
    Classes found;
    for (const U16View character : graphemes(text)) {
        found.upper |= isUppercase(character);
        found.lower |= isLowercase(character);
        found.number |= isNumber(character);
        found.letter |= isLetter(character);
    }
    return found;
}

// Whether a Basic credential decodes to text of a user and a password.
bool basicCredential(U16View value)
{
    // "dXNlcjpwYXNz" decodes to "user:pass" and is accepted. "Basic training" also fits the
    // expression, but "training" decodes to bytes starting with 0xB6, which is not valid UTF-8, so
    // it is refused.
    const auto bytes = Base64::decode(toUtf8(value));
    if (!bytes)
        return false;
    const std::string_view decoded(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return isValidUtf8(decoded) && decoded.find(':') != std::string_view::npos;
}

// The numbers of a byte array, or nothing when one of them is not a byte.
std::optional<size_t> byteCount(U16View array)
{
    size_t count = 0;
    // -1 means that no number is open, which keeps a real 0 distinct from a gap between numbers.
    int value = -1;
    for (const char16_t unit : array) {
        if (unit >= u'0' && unit <= u'9') {
            value = (value < 0 ? 0 : value * 10) + (unit - u'0');
            // Stopping at the first value above 255 also keeps `value` from overflowing on a long
            // run of digits.
            if (value > 255)
                return std::nullopt;
        } else if (value >= 0) {
            // Only the first separator after a number counts it. In "[12, 7]" the comma makes the
            // count 1, the space adds nothing and the bracket makes it 2.
            ++count;
            value = -1;
        }
    }
    // Counts a number that runs to the end of the input with no separator after it.
    return count + (value >= 0 ? 1 : 0);
}

}  // namespace

// The rules only append, so a value that fits several forms is reported by each of them.
void DetectorScan::keys()
{
    vendorKeys();

    // Reports the captured value alone, so the label or header name stays outside the hit.
    const auto reportGroup = [&](const DetectorRegex& regex) {
        for (const RegexMatch& match : regex.matches(ns))
            if (const auto value = match.group(1))
                report(*value, SecretCategory::apiKey);
    };

    if (profile.longestToken >= 40 && profile.hasAny(awsPrecheck)) {
        const auto keywords = rangesOf(awsKeyword, ns);
        // Without a keyword no candidate could be near one, so the 40-unit expression is not run.
        if (!keywords.empty())
            for (const RegexMatch& match : awsSecret.matches(ns)) {
                const Classes classes = classesOf(slice(ns, match.range()));
                // Demanding both cases drops 40-digit hex hashes such as Git commit ids, which are
                // normally written in one case.
                if (classes.upper && classes.lower && isNear(match.range(), keywords, 60))
                    report(match.range(), SecretCategory::apiKey);
            }
    }

    if (profile.has("bearer"))
        reportGroup(bearer);
    if (profile.has("authorization"))
        reportGroup(authorization);
    if (profile.has("="))
        reportGroup(urlSecretParameter);

    const bool named = profile.hasAny(namedPrecheck);
    if (named)
        for (const DetectorRegex* form : {&namedSecret, &namedSecretWords})
            for (const RegexMatch& match : form->matches(ns)) {
                const auto value = match.group(1);
                if (!value)
                    continue;
                const U16View text = slice(ns, *value);
                const Classes classes = classesOf(text);
                // A value without both a digit and a letter must have at least 24 characters.
                // "token: required" captures "required", 8 letters and no digit, and is skipped.
                if (!(classes.number && classes.letter) && graphemeCount(text) < 24)
                    continue;
                // `plainValue` trims surrounding marks and lower-cases, so a listed word is
                // recognised whatever its case or punctuation.
                if (!notAValue().contains(plainValue(text)))
                    report(*value, SecretCategory::apiKey);
            }

    if (profile.longestToken >= 20 && named)
        for (const RegexMatch& match : namedSecretBare.matches(ns))
            if (const auto value = match.group(1)) {
                const Classes classes = classesOf(slice(ns, *value));
                // All three classes are required because ordinary text can follow words like "key"
                // directly; a long hyphenated name in lower case fails here.
                if (classes.upper && classes.lower && classes.number)
                    report(*value, SecretCategory::apiKey);
            }

    if (profile.has("basic"))
        for (const RegexMatch& match : basicAuth.matches(ns))
            if (const auto value = match.group(1))
                if (basicCredential(slice(ns, *value)))
                    report(*value, SecretCategory::apiKey);

    if (profile.longestToken >= 64 && profile.hasAny(hexPrecheck)) {
        const auto keywords = rangesOf(hexKeyword, ns);
        for (const RegexMatch& match : hex64.matches(ns))
            if (isNear(match.range(), keywords, 40))
                report(match.range(), SecretCategory::apiKey);
    }

    // 51 is the shortest length the expression accepts. The Base58 checksum decides, so no keyword
    // is needed.
    if (profile.longestToken >= 51)
        for (const RegexMatch& match : wif.matches(ns))
            if (SecretDetector::base58Check(toUtf8(slice(ns, match.range()))))
                report(match.range(), SecretCategory::apiKey);

    // A 64-byte array is a whole keypair, as wallets export it; a shorter one needs a word
    // that says what it is.
    if (profile.digits >= 32 && profile.has("[")) {
        KeywordNear keywordNear(*this, byteArrayKeyword);
        for (const RegexMatch& match : byteArray.matches(ns)) {
            const auto count = byteCount(slice(ns, match.range()));
            // An array with a number above 255 has no count and is dropped. A count of 64
            // short-circuits the keyword search; for shorter arrays the keyword may also come from
            // the previous message.
            if (count && (*count == 64 || keywordNear(match.range(), 60)))
                report(match.range(), SecretCategory::apiKey);
        }
    }

    if (profile.has("cookie:"))
        reportGroup(cookieHeader);

    // The whole block is reported, as located by `privateKeyBlocks`, rather than a captured part
    // of it.
    if (profile.has("-----begin"))
        for (const PrivateKeyBlock& block : SecretDetector::privateKeyBlocks(ns))
            report(block.range, SecretCategory::apiKey);
}

}  // namespace ostrel
