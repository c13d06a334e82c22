// The word sets of the password group, in lower case; values are compared after
// plainValue or lower-casing.

#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {

// takeValue drops a candidate found here, so "password is reset." gives no hit: plainValue turns
// "reset." into "reset", which is in the set. plausibleSecret asks the same set after its own
// trim. The set has a second use in takeValue: one of these words after a value ends it, so
// "hunter2 my friend" reports only "hunter2". Adding a word therefore affects both what is
// rejected and how far a passphrase reaches.
const std::unordered_set<U16String>& DetectorScan::notAValue()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Lookup is by exact match: an entry with a capital letter could never be found.
    static const std::unordered_set<U16String> words{
        u"a", u"an", u"the", u"in", u"on", u"at", u"to", u"for", u"of", u"with", u"from", u"by", u"about",
        u"as", u"into", u"like", u"after", u"over", u"under", u"before", u"below", u"above", u"behind",
        u"inside", u"i", u"me", u"my", u"mine", u"you", u"your", u"yours", u"he", u"him", u"his", u"she",
        u"her", u"hers", u"it", u"its", u"it's", u"we", u"us", u"our", u"they", u"them", u"their", u"this",
        u"that", u"these", u"those", u"what", u"which", u"who", u"where", u"when", u"why", u"how", u"is",
        u"are", u"was", u"were", u"be", u"been", u"being", u"am", u"have", u"has", u"had", u"do", u"does",
        u"did", u"will", u"would", u"should", u"can", u"could", u"may", u"might", u"must", u"not", u"no",
        u"yes", u"still", u"just", u"also", u"too", u"very", u"really", u"so", u"now", u"then", u"here",
        u"there", u"already", u"always", u"never", u"again", u"only", u"even", u"same", u"different",
        u"wrong", u"right", u"correct", u"incorrect", u"invalid", u"valid", u"new", u"old", u"weak",
        u"strong", u"easy", u"hard", u"simple", u"long", u"short", u"good", u"bad", u"fine", u"ok", u"okay",
        u"blank", u"empty", u"none", u"nothing", u"something", u"anything", u"everything", u"missing",
        u"gone", u"case", u"sensitive", u"case-sensitive", u"required", u"needed", u"optional", u"attached",
        u"somewhere", u"please", u"thanks", u"and", u"or", u"but", u"if", u"because", u"since", u"unless",
        u"reset", u"changed", u"expired", u"updated", u"saved", u"stored", u"written", u"taped", u"sent",
        u"shown", u"hidden", u"typed", u"entered", u"visible", u"encrypted", u"protected", u"locked",
        u"unlocked", u"set", u"taken", u"used", u"known", u"forgotten", u"lost", u"shared", u"printed",
        u"listed", u"posted", u"included", u"managed", u"generated", u"specified", u"hashed", u"unknown",
        u"1password", u"lastpass", u"bitwarden", u"keychain", u"dashlane", u"keeper", u"manager", u"password",
        u"passwords", u"secret", u"pass", u"passwd", u"pwd", u"pw", u"xxx", u"xxxx", u"****", u"<password>",
        u"$password", u"changeme", u"placeholder", u"redacted", u"[redacted]", u"hint", u"field", u"box",
        u"prompt", u"screen", u"page", u"link", u"email", u"text", u"app", u"below:", u"either", u"both",
        u"all", u"any", u"some", u"more", u"less", u"most", u"least",
    };
    return words;
}

// Words that show a sentence is about passwords rather than giving one.
const std::unordered_set<U16String>& DetectorScan::aboutPassword()
{
    // isSkippableWord looks the bare token up here, and a match stops the walk. In "password
    // policy is strict" the walk ends at "policy"; without that entry it would go on to "is" and
    // report "strict". The lookup follows a limit of 12 characters, which "requirements" just
    // meets, so a longer entry would have no effect.
    static const std::unordered_set<U16String> words{
        u"hint", u"hints", u"manager", u"managers", u"policy", u"policies", u"rule", u"rules", u"requirement",
        u"requirements", u"strength", u"field", u"prompt", u"screen", u"page", u"reset", u"resets", u"change",
        u"changes", u"expiry", u"expiration", u"length", u"protected",
    };
    return words;
}

// Words that end a value when they follow it on its line.
const std::unordered_set<U16String>& DetectorScan::fillerAfterValue()
{
    // Consulted only when one or two words follow the value. "maple thanks" reports "maple" alone,
    // while "maple river stone" has no such word and is reported whole as a passphrase. With three
    // or more words the value is already reported alone before this lookup.
    static const std::unordered_set<U16String> words{
        u"and", u"but", u"so", u"then", u"thanks", u"thx", u"ty", u"lol", u"ok", u"okay", u"please", u"if",
        u"for", u"the", u"to", u"on", u"at", u"in", u"it", u"is", u"was", u"you", u"i", u"we", u"btw",
        u"haha", u"with", u"from", u"or", u"when", u"let", u"just",
    };
    return words;
}

}  // namespace ostrel
