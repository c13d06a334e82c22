/*
 * Turns the model's state into an error kind, and the kind into the sentence the user reads.
 * forPhase explains an unusable list and forBlockedCopy a refused copy; message() then reads just
 * the fields its kind uses, such as count for sensitive or route and target for tooLong. A new
 * kind needs its own case in message(), or its text comes out empty.
 */
#include "app/intents/OstrelIntentError.h"

#include "ostrelkit/platform/PlatformTexts.h"

#include <ostream>

namespace ostrel {

std::optional<OstrelIntentError> OstrelIntentError::forPhase(const ModelPhase& phase)
{
    switch (phase.kind) {
    case ModelPhase::Kind::checking:
    // The runner asks after its wait, so a phase still loading here means the deadline has passed.
    case ModelPhase::Kind::loadingConversations: return of(Kind::appNotReady);
    case ModelPhase::Kind::needsAccess: return of(Kind::needsFullDiskAccess);
    case ModelPhase::Kind::ready: return std::nullopt;
    case ModelPhase::Kind::noDatabase:
    case ModelPhase::Kind::empty: return of(Kind::noConversations);
    case ModelPhase::Kind::downloading: return of(Kind::stillSyncing);
    case ModelPhase::Kind::unsupported:
    case ModelPhase::Kind::failed: return of(Kind::cannotRead);
    }
    // Reached only by a value outside the enumerators, which counts as unreadable and not as
    // ready.
    return of(Kind::cannotRead);
}

// The order decides which reason wins: a missing topic is reported even when the range is empty as
// well. With the topic filled in, no meter or a messageCount of 0 gives emptyRange, while 1 or
// more gives tooLong with the route worked out from meter and prompt.
OstrelIntentError OstrelIntentError::forBlockedCopy(bool fillInReady, const std::optional<TokenMeter>& meter,
                                                    const std::optional<Prompt>& prompt, const std::string& targetName)
{
    if (!fillInReady)
        return of(Kind::needsTopic);
    if (!meter || meter->messageCount < 1)
        return of(Kind::emptyRange);
    return tooLong(payloadRoute(meter, prompt), targetName);
}

namespace {

std::string tooLongMessage(PayloadRoute route, const std::string& target)
{
    switch (route) {
    case PayloadRoute::overHolisticNarrow:
        return "This conversation is too long for " + target + " to read all at once. Pick a shorter range.";
    case PayloadRoute::overCapacity:
        return "This conversation is too long for " + target + ", even as a file. Pick a shorter range.";
    case PayloadRoute::fits:
    case PayloadRoute::overNoPrompt:
    // These three routes share the general sentence below, the only one that offers saving a file;
    // for overCapacity even a file is too long.
    case PayloadRoute::overNeedleUpload: break;
    }
    return "This conversation is too long to paste into " + target +
           ". Pick a shorter range, or open Ostrel to save it as a file and upload it.";
}

}  // namespace

std::string OstrelIntentError::message() const
{
    switch (kind) {
    case Kind::sensitive:
        // Only a count of exactly 1 takes the singular; 3 gives "3 items that look sensitive".
        if (count == 1)
            return "Ostrel found 1 item that looks sensitive. Open Ostrel to review it before you copy.";
        return "Ostrel found " + std::to_string(count) +
               " items that look sensitive. Open Ostrel to review them before you copy.";
    case Kind::tooLong: return tooLongMessage(route, target);
    case Kind::appNotReady: return "Ostrel is still starting. Try again in a moment.";
    case Kind::needsFullDiskAccess:
        return std::string(platformText("Ostrel needs Full Disk Access to read your messages. Open Ostrel to turn it on."));
    case Kind::needsSetup: return "Open Ostrel to finish setup first.";
    case Kind::noConversations: return std::string(platformText("Ostrel found no conversations on this Mac."));
    case Kind::stillSyncing: return "Your messages are still syncing from iCloud. Try again later.";
    case Kind::cannotRead: return "Ostrel cannot read your messages right now. Open Ostrel to see why.";
    case Kind::notFound: return "Ostrel cannot find that conversation. Pick it again.";
    case Kind::emptyRange: return "There are no messages in this range. Pick a longer range.";
    case Kind::needsTopic: return "Your prompt needs a topic. Open Ostrel to type it, or pick a different prompt.";
    case Kind::stillPreparing: return "Ostrel is still getting it ready. Try again.";
    // Passed on word for word, so the text is whatever clipboardMissed() was given.
    case Kind::clipboardMissed: return notice;
    }
    return {};
}

// Adds no line break; the command line's reply appends its own to message().
std::ostream& operator<<(std::ostream& stream, const OstrelIntentError& error)
{
    return stream << error.message();
}

}  // namespace ostrel
