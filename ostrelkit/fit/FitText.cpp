/*
 * Reduces the inputs to one `FitAnswer` and words it for the user. `answer` tests its conditions
 * in order of precedence, so the first that holds hides the later ones, and only a measured,
 * non-empty, complete payload reaches the meter's routing. `sentence` takes the target's name as
 * text, which `targetLabel` can supply.
 */
#include "ostrelkit/fit/FitText.h"

#include "ostrelkit/fit/TokenMeter.h"

namespace ostrel {

std::string_view rawValue(FitAnswer answer)
{
    switch (answer) {
    case FitAnswer::reading: return "reading";
    case FitAnswer::noMessages: return "noMessages";
    case FitAnswer::needsTopic: return "needsTopic";
    case FitAnswer::fits: return "fits";
    case FitAnswer::tooLongToPaste: return "tooLongToPaste";
    case FitAnswer::overCapacity: return "overCapacity";
    }
    return "reading";
}

namespace FitText {

FitAnswer answer(const FitInputs& inputs)
{
    if (!inputs.meter)
        return inputs.pageEmpty ? FitAnswer::noMessages : FitAnswer::reading;
    const TokenMeter& meter = *inputs.meter;
    // Tested before the topic, so an empty range reports no messages even while the prompt is
    // incomplete.
    if (meter.messageCount == 0)
        return FitAnswer::noMessages;
    if (!inputs.fillInReady)
        return FitAnswer::needsTopic;
    switch (meter.routing()) {
    case Routing::paste: return FitAnswer::fits;
    case Routing::file: return FitAnswer::tooLongToPaste;
    case Routing::tooLong: return FitAnswer::overCapacity;
    }
    // Reached only by a routing value outside the three cases.
    return FitAnswer::overCapacity;
}

std::string sentence(FitAnswer answer, std::string_view target)
{
    // The joins below need a `std::string`, as C++20 has no `+` for a string and a `string_view`.
    const std::string name(target);
    switch (answer) {
    case FitAnswer::reading: return "Reading messages\u2026";
    case FitAnswer::noMessages: return "No messages in this range.";
    case FitAnswer::needsTopic: return "Type the topic for your prompt first.";
    case FitAnswer::fits: return "Fits in one " + name + " message.";
    case FitAnswer::tooLongToPaste: return "Too long to paste into " + name + ".";
    case FitAnswer::overCapacity: return "Too long for " + name + ", even as a file.";
    }
    return {};
}

std::string targetLabel(const FitInputs& inputs)
{
    return inputs.target.label(inputs.plan);
}

}  // namespace FitText
}  // namespace ostrel
