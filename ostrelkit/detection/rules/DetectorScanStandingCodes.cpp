// The standing-code expressions: codes that open something and stay valid (door, gate,
// garage, alarm, lockbox and keypad codes, combinations, building PINs) in English,
// Spanish, Portuguese, Italian, French and German. Each returns the code alone in group 1.
// One-time codes are not standing codes: the noun form refuses a code named by a word such
// as verification, login, promo or zip just before it.

#include "ostrelkit/detection/rules/DetectorScan.h"

#include <array>

namespace ostrel {
namespace {

const DetectorRegex codeNounForm(
    uR"re((?i)(?<!\b(?:zip|area|error|status|country|promo|postal|post|dial|exit|use|coupon|discount|dress|source|tax|response|http|bar|qr|reference|confirmation|tracking|order|booking|voucher|referral|invite|invitation|gift|verification|security|login|otp|auth|sms|activation|reset|redeem|offer|sale|cheat|morse|machine|postcode|swift|sort|iata|airport|flight|course|class|color|colour|product|discount|room|game|party|meeting|zoom|share|join|uber|lyft|whatsapp|venmo|instagram|google|apple|amazon|your)\s)\b(?:(?:door|gate|garage|safe|alarm|lock|lockbox|building|entry|entrance|access|keypad|apartment|apt|house|mailbox|front\s+door|back\s+door|elevator|storage|bike\s+lock|padlock)\s+)?(?:code|combination|combo|passcode|pin|keycode|lockbox)(?:\s+(?:number|no\.?|num|#))?(?:(?:\s+[A-Za-z']+){1,4}?\s+(?:is|:)|\s*(?:is\b|[:=])?)\s*([*#]?[0-9][0-9A-Za-z]{2,7}#?|[A-Za-z][0-9]{3,7}|[0-9](?: [0-9]){3,7}|[0-9]{1,2}(?:-[0-9]{1,2}){2,3})(?![0-9A-Za-z]))re");
const DetectorRegex placeForm(
    uR"re((?i)\b(?:door|gate|garage|alarm|lockbox|keypad|safe|mailbox|padlock)\s*(?:is|:|=)\s*([*#]?[0-9]{4,8}#?)(?![0-9A-Za-z]))re");
const DetectorRegex i18nCode(
    uR"re((?i)(?:c[oó]digo|codice|t[üu]rcode|porte|portail|digicode|tor)(?:\s+[\p{L}]+){0,4}?\s*(?:es|est|ist|é|è|lautet|:)\s*([0-9]{3,8})(?![0-9]))re");
const DetectorRegex casualPossessive(
    uR"re((?i)\b(?:door|gate|garage|code|alarm|lockbox|pin|keypad)['’]s\s+([*#]?[0-9]{3,8}#?)(?![0-9]))re");
const DetectorRegex casualItsToGetIn(uR"re((?i)\bit['’]?s\s+([0-9]{4,8})#?\s+to\s+(?:get\s+in|open|unlock|enter))re");
const DetectorRegex casualPunchIn(
    uR"re((?i)\b(?:punch(?:\s+in)?|enter|type(?:\s+in)?|hit|press|dial)\s+([*#]?[0-9]{4,8}#?)\s+(?:at|on|into|in)\s+(?:the\s+)?(?:gate|door|keypad|lock|garage|lockbox|panel|box|front\s+door))re");
const DetectorRegex casualGetsYouIn(uR"re((?<![0-9])([0-9]{4,8})#?\s+(?:gets\s+you\s+in|opens\s+(?:it|the)))re");
const DetectorRegex casualOpensWith(uR"re((?i)\b(?:opens|unlocks)\s+with\s+([0-9]{4,8}))re");
const DetectorRegex casualChanged(
    uR"re((?i)\b(?:changed|change|set|updated|switched)\b(?:\s+[A-Za-z'’]+){0,4}?\s+(?<!\b(?:zip|area|error|status|country|promo|postal|post|dial|exit|use|coupon|discount|dress|source|tax|response|http|bar|qr|reference|confirmation|tracking|order|booking|voucher|referral|invite|invitation|gift|verification|security|login|otp|auth|sms|activation|reset|redeem|offer|sale|cheat|morse|machine|postcode|swift|sort|iata|airport|flight|course|class|color|colour|product|discount|room|game|party|meeting|zoom|share|join|uber|lyft|whatsapp|venmo|instagram|google|apple|amazon|your)\s)(?:code|combo|combination|pin|passcode)\s+(?:to|as)\s+([*#]?[0-9]{4,8}#?)(?![0-9]))re");
// A time, an ordinal, a duration or an amount in thousands rather than a code.
const DetectorRegex rejectedValue(uR"re((?i)^[0-9]{1,2}(?:am|pm|st|nd|rd|th|h|min|k)$)re");

const std::array<const DetectorRegex*, 9> codeRuleTable{
    &codeNounForm,  &placeForm,       &i18nCode,        &casualPossessive, &casualItsToGetIn,
    &casualPunchIn, &casualGetsYouIn, &casualOpensWith, &casualChanged,
};

}  // namespace

std::span<const DetectorRegex* const> DetectorScan::codeRules()
{
    return codeRuleTable;
}

std::span<const std::vector<std::string_view>> DetectorScan::codeRuleWords()
{
    static const std::vector<std::vector<std::string_view>> words{
        {"code", "comb", "pin", "lockbox"},
        {"door", "gate", "garage", "alarm", "lockbox", "keypad", "safe", "mailbox", "padlock"},
        {"codigo", "codice", "turcode", "porte", "portail", "digicode", "tor"},
        {"'s"},
        {"to"},
        {"punch", "enter", "type", "hit", "press", "dial"},
        {"gets", "opens"},
        {"with"},
        {"chang", "set", "updat", "switch"},
    };
    return words;
}

const DetectorRegex* DetectorScan::codeReject()
{
    return &rejectedValue;
}

}  // namespace ostrel
