/*
 * Finds one-time codes in a message and returns their ranges. The TextProfile supplies cheap facts
 * about the text that decide which regexes run at all. The general English patterns also need
 * otpContext somewhere in the message, since a number after "code" proves little by itself; the
 * more specific forms skip that test. Every code pattern except otpGoogle captures the code as
 * group 1, which appendGroup stores, so the words around it stay out of the range.
 */
#include "ostrelkit/detection/DetectorRegex.h"
#include "ostrelkit/scrubbing/SecretScrubber.h"
#include "ostrelkit/detection/TextProfile.h"

#include <array>

namespace ostrel {
namespace {

const DetectorRegex otpContext(
    u"(?i)verif|v[ée]rif|security|log ?in|sign ?in|one[- ]?time|\\b2fa\\b|\\bmfa\\b|\\botp\\b|do not share|"
    u"don['’]?t share|never share|not share|never ask|your (?:[\\w&'’.\\-]+ ){0,3}(?:code|otp|passcode|pin)\\b|"
    u"code is|is your|expires|passcode|confirmation");
// Leaves out "code is", which otpContext accepts. Otherwise otpAlphanumeric would vouch for
// itself: "the code is AB12CD" needs a further sign, such as "expires".
const DetectorRegex otpStrongContext(
    u"(?i)verif|v[ée]rif|security|log ?in|sign ?in|one[- ]?time|\\b2fa\\b|\\bmfa\\b|\\botp\\b|share|never ask|"
    u"your (?:[\\w&'’.\\-]+ ){0,3}code\\b|expires|passcode");
// The closing lookahead makes a run of nine digits fail altogether instead of giving its first
// eight.
const DetectorRegex otpAfterCue(
    u"(?i)\\b(?:code|passcode|otp|pin)\\b[^0-9\\n]{0,20}?([0-9]{3}[- ][0-9]{3}|[0-9]{4,8})(?![0-9])");
// The lookaheads ask for two digits and a letter, as in "code: 7K9-Q2M". A code of digits alone is
// left to otpAfterCue.
const DetectorRegex otpAlphanumeric(
    u"(?i)\\bcode\\s*(?:is|:)\\s*((?=[a-z0-9\\-]*[0-9][a-z0-9\\-]*[0-9])(?=[a-z0-9\\-]*[a-z])"
    u"(?:[a-z0-9]{3}-[a-z0-9]{3}|[a-z0-9]{6,10}))(?![a-z0-9\\-])");
const DetectorRegex otpBeforeCue(
    u"(?i)(?<![0-9#])([0-9]{3}[- ][0-9]{3}|[0-9]{4,8})(?![0-9])\\s+is\\s+your\\s+(?:[\\p{L}\\p{N}'’&.\\-]+\\s+){0,3}?"
    u"(?:code|otp|passcode|pin|verification|login|security|one[- ]time|2fa)\\b");
const DetectorRegex otpUse(
    u"(?i)\\buse\\s+(?:code\\s+)?([0-9]{4,8})\\s+(?:to|as|for)\\s+(?:verify|log\\s?in|sign\\s?in|confirm|your)");
// The origin-bound code line: an at sign and a host name, white space, a number sign, the code.
const DetectorRegex otpDomainBound(
    u"(?<![\\w.])@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}\\s+#((?=[A-Za-z0-9]*[0-9])[A-Za-z0-9]{4,10})(?![A-Za-z0-9])");
// Google's verification codes carry the prefix "G-", capital letter and all.
const DetectorRegex otpGoogle(u"(?<![A-Za-z0-9\\-])G-[0-9]{5,8}(?![0-9])");
const DetectorRegex otherCode(
    u"(?i)\\b(?:zip|area|postal|post|promo|promotional|discount|coupon|voucher|gift|referral|invite|invitation|room|"
    u"error|status|country|dress|source|tax|bar|qr|dial|exit|response|http|zoom|meeting|join|share|game|party|color|"
    u"colour|product|course|class|flight|booking|tracking|order|reference|cheat|morse|swift|sort|iata|airport)\\s+$");
const DetectorRegex otpI18nChinese(u"(?:验证码|驗證碼|認証コード|인증번호|校验码)[^0-9]{0,6}([0-9]{4,8})(?![0-9])");
const DetectorRegex otpI18nRomance(
    u"(?i)(?:c[oó]digo|code|codice)(?:\\s+de)?\\s+(?:verificaci[oó]n|v[ée]rification|verifica[çc][ãa]o|di\\s+verifica|"
    u"seguridad|s[ée]curit[ée])\\s*(?:es|est|é|è|:)?\\s*([0-9]{4,8})(?![0-9])");
const DetectorRegex otpI18nGerman(u"(?i)best[äa]tigungscode\\s*(?:lautet|ist|:)?\\s*([0-9]{4,8})(?![0-9])");

// Each alternative of otpContext contains one of these pieces or, like "vérif", a non-ASCII
// letter. An alternative added there needs its piece here, or the gate in otps will hide it.
constexpr std::array<std::string_view, 15> codeContextNeedles{
    "verif", "secur", "log",   "sign", "one",    "2fa",      "mfa",     "otp",
    "share", "never", "your",  "code", "expire", "passcode", "confirm",
};
// Only unaccented spellings are needed, because accented ones pass the gate through nonASCII.
constexpr std::array<std::string_view, 4> foreignCodeNeedles{"codigo", "code", "codice", "best"};

void appendGroup(std::vector<IntRange>& found, const RegexMatch& match)
{
    if (const auto code = match.group(1); code && !code->isEmpty())
        found.push_back(*code);
}

// The cue word belongs to another kind of code when "zip", "promo", "flight" and the like
// stand right before it.
bool afterOtherCode(U16View text, const RegexMatch& match)
{
    // The prefix ends where the match starts, at the cue word, so the "$" in otherCode means
    // "directly before the cue": for "zip code 90210" the prefix is "zip " and the match is
    // dropped.
    return otherCode.matchesAnywhere(text.substr(0, static_cast<size_t>(match.range().lower)));
}

}  // namespace

std::vector<IntRange> SecretScrubber::otps(U16View text, const TextProfile& profile)
{
    std::vector<IntRange> found;

    // Codes in an English message about verification.
    const bool digitsOrCue = profile.longestDigitRun > 2 || profile.open || profile.has("code");
    const bool contextWords =
        profile.nonASCII || profile.hasAny(std::span<const std::string_view>(codeContextNeedles));
    // The digit bar is three, not four, because "123-456" has no longer run. The word "code" opens
    // the gate for mixed codes such as "A1B2C3", whose runs are shorter still.
    if (digitsOrCue && contextWords && otpContext.matchesAnywhere(text)) {
        for (const RegexMatch& match : otpAfterCue.matches(text))
            if (!afterOtherCode(text, match))
                appendGroup(found, match);
        if (otpStrongContext.matchesAnywhere(text))
            for (const RegexMatch& match : otpAlphanumeric.matches(text))
                if (!afterOtherCode(text, match))
                    appendGroup(found, match);
        // No afterOtherCode test here: these matches begin with the code itself, not with a cue
        // word.
        for (const RegexMatch& match : otpBeforeCue.matches(text))
            appendGroup(found, match);
    }

    // Forms that speak for themselves, each behind its own gate.
    if (profile.open || profile.has("use"))
        for (const RegexMatch& match : otpUse.matches(text))
            appendGroup(found, match);
    if (profile.open || (profile.has("@") && profile.has("#")))
        for (const RegexMatch& match : otpDomainBound.matches(text))
            appendGroup(found, match);
    if (profile.nonASCII || profile.hasAny(std::span<const std::string_view>(foreignCodeNeedles)))
        for (const DetectorRegex* expression : {&otpI18nChinese, &otpI18nRomance, &otpI18nGerman})
            for (const RegexMatch& match : expression->matches(text))
                appendGroup(found, match);
    if (profile.open || profile.has("g-"))
        for (const RegexMatch& match : otpGoogle.matches(text))
            found.push_back(match.range());
    // The ranges come in pattern order and may repeat: "use code 482913 to verify" yields the same
    // range from otpAfterCue and from otpUse.
    return found;
}

}  // namespace ostrel
