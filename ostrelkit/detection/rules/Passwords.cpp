// The password group: trigger words with the value after them, Wi-Fi QR strings, URLs,
// curl commands, pgpass lines, value-first sentences, login slash forms, labels in other
// languages and CJK labels. Every sub-rule sits behind a substring test on the profile's
// lower-case bytes, so a text without password vocabulary costs a few byte searches.

#include "ostrelkit/detection/rules/DetectorScan.h"
#include "ostrelkit/detection/AsciiUnits.h"

#include <algorithm>

namespace ostrel {
namespace {

const DetectorRegex triggerRegex(
    uR"re((?i)(?<![A-Za-z])(passwords?|passwort|passwd|passcode|passphrase|passwrod|pasword|passowrd|paswd|pword|wifi\s+key|wi-fi\s+key|wpa2?\s+key|network\s+key|pwd|pw|p/w|pass)(?![A-Za-z]))re");
const DetectorRegex wifiQR(uR"re(WIFI:[^\n]*?\bP:((?:\\.|[^;\\\n])+);)re");
const DetectorRegex urlUserinfo(uR"re((?i)\b[a-z][a-z0-9+.\-]*://[^\s/:@]+:([^\s/@]+)@)re");
const DetectorRegex urlPasswordParameter(uR"re((?i)[?&](?:pwd|password|passwd|pass)=([^&\s#]{4,}))re");
const DetectorRegex valueFirst(
    uR"re((?i)(?<!\S)(\S{4,64})\s+(?:is|was)\s+(?:the|my|our|your|his|her|their)\s+(?:new\s+)?(?:[\w-]+\s+)?(?:password|passcode|pw)\b)re");
const DetectorRegex userSlashPassword(
    uR"re((?i)\b(?:login|log\s?in|user(?:name)?|creds|credentials|account|acct)\b[^\n/]{0,40}?\S\s+/\s+(\S{4,64}))re");
const DetectorRegex curlUser(uR"re((?:^|\s)(?:-u|--user)\s+['"]?[^\s:'"]+:([^\s'"]+))re");
const DetectorRegex pgpass(uR"re((?m)^[A-Za-z0-9.\-*]+:(?:[0-9]{2,5}|\*):[^:\s]+:[^:\s]+:(\S+)$)re");
const DetectorRegex i18nPassword(
    uR"re((?i)(contrase(?:ñ|n)a|clave|mot\s+de\s+passe|\bmdp\b|kennwort|senha|wachtwoord|parola\s+d'ordine|пароль)((?:\s+[\p{L}\-]{1,12}){0,2}?)\s*(?:[:=：]|\s(?:es|est|ist|é|è|is|lautet|era|был)\b|\s[-–—]\s)\s*([^\s"'“”]{3,64}))re");
const DetectorRegex cjkPassword(
    uR"re((?:パスワード|密码|密碼|비밀번호|暗証番号)\s*(?:は|是|为|:|：|는|은)?\s*([A-Za-z0-9!@#$%^&*._\-+=?]{4,64}))re");

constexpr std::string_view triggerPrecheck[] = {"pas", "pw", "p/w"};
constexpr std::string_view urlParameterPrecheck[] = {"pass", "pwd"};
constexpr std::string_view internationalPrecheck[] = {"contrase", "clave", "passe", "mdp",
                                                      "kennwort", "senha", "wachtwoord", "parola"};

// "пароль" in any letter case. Only texts with a Cyrillic pe get lower-cased at all.
bool mentionsRussianPassword(U16View text)
{
    if (text.find(u'\u043F') == U16View::npos && text.find(u'\u041F') == U16View::npos)
        return false;
    return lowercased(text).find(u"пароль") != U16String::npos;
}

// Whether the text holds the first character of one of the CJK labels.
bool mayHoldCjkLabel(U16View text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t unit) {
        return unit == u'\u30D1' || unit == u'\u5BC6' || unit == u'\uBE44' || unit == u'\u6697';
    });
}

}  // namespace

void DetectorScan::passwords()
{
    const bool triggerWords = profile.hasAny(triggerPrecheck);
    if (triggerWords || profile.has("key"))
        for (const RegexMatch& match : triggerRegex.matches(ns))
            passwordAfter(match.range());

    // The P field of a Wi-Fi QR string is the password, whatever it looks like.
    if (profile.has("wifi:"))
        for (const RegexMatch& match : wifiQR.matches(ns))
            if (const auto value = match.group(1))
                report(*value, SecretCategory::password);

    const auto reportUnlessStopWord = [&](const DetectorRegex& regex) {
        for (const RegexMatch& match : regex.matches(ns))
            if (const auto value = match.group(1))
                if (!notAValue().contains(plainValue(slice(ns, *value))))
                    report(*value, SecretCategory::password);
    };
    if (profile.has("://") && profile.has("@"))
        reportUnlessStopWord(urlUserinfo);
    if (profile.has("=") && profile.hasAny(urlParameterPrecheck))
        reportUnlessStopWord(urlPasswordParameter);
    if (profile.has("-u"))
        reportUnlessStopWord(curlUser);
    if (profile.colons > 3)
        reportUnlessStopWord(pgpass);

    const auto reportPlausible = [&](const DetectorRegex& regex) {
        for (const RegexMatch& match : regex.matches(ns))
            if (const auto value = match.group(1))
                if (plausibleSecret(slice(ns, *value)))
                    report(*value, SecretCategory::password);
    };
    if (triggerWords && profile.asciiMayHold({"password", "passcode", "pw"}))
        reportPlausible(valueFirst);
    if (profile.has("/") && profile.asciiMayHold({"log", "user", "cred", "account", "acct"}))
        reportPlausible(userSlashPassword);

    if (profile.hasAny(internationalPrecheck) || (profile.nonASCII && mentionsRussianPassword(ns)))
        i18nPasswords();

    // The CJK labels are non-ASCII, so a text without such characters cannot hold them.
    if (profile.nonASCII && (!profile.prechecks || mayHoldCjkLabel(ns)))
        reportUnlessStopWord(cjkPassword);
}

void DetectorScan::i18nPasswords()
{
    for (const RegexMatch& match : i18nPassword.matches(ns)) {
        const auto keyword = match.group(1);
        const auto words = match.group(2);
        const auto value = match.group(3);
        if (!keyword || !value)
            continue;
        const U16View text = slice(ns, *value);
        // "clave" is also an ordinary Spanish word, and words between the label and the
        // value make a sentence rather than a label: both need a value that looks like one.
        const bool bareLabel = (!words || words->length() == 0) && lowercased(slice(ns, *keyword)) != u"clave";
        if (bareLabel ? !notAValue().contains(plainValue(text)) : plausibleSecret(text))
            report(*value, SecretCategory::password);
    }
}

}  // namespace ostrel
