/*
 * Turns a fit answer and a few counts into the header's fixed English wording. The spoken label
 * takes its last part from verdict(), so its word cannot drift from the one drawn on the line.
 */
#include "app/page/CompactWords.h"

namespace ostrel::CompactWords {

Verdict verdict(FitAnswer answer)
{
    // There is no default case, so a compiler can warn when an enumerator is added; a value
    // outside the enum ends at the reading answer below.
    switch (answer) {
    case FitAnswer::reading: return {"Reading", "hourglass", PaletteColor::textSecondary};
    case FitAnswer::noMessages: return {"No messages", "calendar.badge.exclamationmark", PaletteColor::textSecondary};
    case FitAnswer::needsTopic: return {"Needs a topic", "text.cursor", PaletteColor::meterOver};
    case FitAnswer::fits: return {"Fits", "checkmark.circle.fill", PaletteColor::success};
    case FitAnswer::tooLongToPaste:
        return {"Too long to paste", "exclamationmark.circle.fill", PaletteColor::meterOver};
    case FitAnswer::overCapacity: return {"Too long", "exclamationmark.circle.fill", PaletteColor::meterOver};
    }
    return {"Reading", "hourglass", PaletteColor::textSecondary};
}

std::string accessibleLabel(const std::string& rangeTitle, const std::string& targetName, FitAnswer answer)
{
    return rangeTitle + ", " + targetName + ", " + verdict(answer).word;
}

std::string foundCount(int64_t flagged)
{
    return std::to_string(flagged) + " found";
}

std::string redactedSentence(int64_t redactions)
{
    return std::to_string(redactions) + " redacted. You are the final reviewer.";
}

}  // namespace ostrel::CompactWords
