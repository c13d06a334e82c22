/*
 * Pairs a question with the message right after it and reports the value given there. The question
 * must be short, name a secret and be worded as a request; quick profile tests run before the
 * regular expressions. The reply is then read as a code if the question allows one, otherwise as a
 * single word. The finding belongs to the reply, not to the question.
 */
#include "ostrelkit/detection/DetectorInput.h"

#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {

const DetectorRegex SecretDetector::question(
    uR"re((?i)\b(?:password|passcode|pw|pwd|wi-?fi|pin|code|combo|combination)\b)re");
// Either a question mark at the end or an asking word at the start is enough, so "send me the door
// code" counts.
const DetectorRegex SecretDetector::asks(
    uR"re((?i)\?\s*$|^\s*(?:what(?:'s|’s|s| is| was)?|whats|which|send|text|tell|remind|give|can\s+you|could\s+you|do\s+you|got\s+the|need\s+the)\b)re");
// "passcode" is not matched, since no word boundary stands before its "code"; it stays a password
// question.
const DetectorRegex SecretDetector::codeQuestion(
    uR"re((?i)\b(?:pin|code|combo|combination|door|gate|garage|lockbox)\b)re");
// The value must be the whole reply apart from a lead-in: "it's bluebird7" gives "bluebird7", two
// loose words give nothing.
const DetectorRegex SecretDetector::answer(
    uR"re(^\s*(?:(?:it['’]?s|it\s+is|its|the\s+password\s+is|try)\s+)?([^\s]{3,64})\s*$)re");
// Four to eight digits may be followed by more text, as in "4821, thanks"; three digits count only
// at the end of the reply.
const DetectorRegex SecretDetector::codeAnswer(
    uR"re(^\s*(?:(?:it['’]?s|it\s+is|its|try)\s+)?([*#]?[0-9]{4,8}#?(?=[\s,.!]|$)|[*#]?[0-9]{3}#?(?=\s*$)))re");

std::optional<DetectedSecret> DetectorInput::answer(size_t index, SecretCategorySet enabled) const
{
    if (index + 1 >= records_.size() || !bodies_[index] || !profiles_[index])
        return std::nullopt;
    const U16View asked = bodies_[index]->text;
    if (asked.size() > 200 || !profiles_[index]->hasAny({"pas", "pw", "wifi", "wi-fi", "pin", "code", "comb"}))
        return std::nullopt;
    if (!profiles_[index]->asciiMayHold({"password", "passcode", "pw", "wifi", "wi-fi", "pin", "code", "comb"}) ||
        !SecretDetector::question.matchesAnywhere(asked) || !SecretDetector::asks.matchesAnywhere(asked))
        return std::nullopt;

    const size_t replyIndex = index + 1;
    const MessageRecord& reply = records_[replyIndex];
    // The reply may come up to 30 minutes later, and one dated before the question also passes.
    if (!bodies_[replyIndex] || !reply.guid ||
        reply.date.unixSeconds - records_[index].date.unixSeconds > 1800.0)
        return std::nullopt;
    const NormalizedText& body = *bodies_[replyIndex];

    std::optional<IntRange> candidate;
    SecretCategory category = SecretCategory::password;
    const auto code = SecretDetector::codeQuestion.matchesAnywhere(asked)
                          ? SecretDetector::codeAnswer.firstMatch(body.text)
                          : std::nullopt;
    if (code && code->group(1)) {
        candidate = code->group(1);
        category = SecretCategory::standingCode;
    } else if (const auto word = SecretDetector::answer.firstMatch(body.text); word && word->group(1)) {
        const IntRange value = *word->group(1);
        if (DetectorScan::plausibleSecret(U16View(body.text).substr(static_cast<size_t>(value.lower),
                                                                     static_cast<size_t>(value.length()))))
            candidate = value;
    }
    // A disabled code never falls back to a password.
    if (!candidate || !enabled.contains(category))
        return std::nullopt;
    const auto source = body.sourceRange(*candidate);
    if (!source)
        return std::nullopt;
    return DetectedSecret{*reply.guid, *source, category};
}

}  // namespace ostrel
