/*
 * Decides who is who in a conversation: forConversation prepares the handles and labels that label
 * later reads, with filled target handles marking a one-to-one conversation.
 */
#include "ostrelkit/extraction/Extractor.h"

#include "ostrelkit/conversations/Conversation.h"

namespace ostrel {

Extractor Extractor::forConversation(const Conversation& conversation,
                                     const std::map<int64_t, std::string>& globalLabels)
{
    if (!conversation.isGroup)
        return Extractor{conversation.targetHandles, globalLabels, {}, conversation.isNoteToSelf};

    std::map<int64_t, std::string> labels = globalLabels;
    std::set<int64_t> roster;
    // Former members keep their labels: their old messages are still in the chat.
    for (const Participant& participant : conversation.participants) {
        if (!participant.label)
            continue;
        for (const int64_t id : participant.handleIDs) {
            labels[id] = *participant.label;
            roster.insert(id);
        }
    }
    // Runs after the participants so that "Me" replaces any label a participant gave the same
    // handle.
    for (const int64_t id : conversation.ownerHandles) {
        labels[id] = "Me";
        roster.insert(id);
    }
    return Extractor{{}, std::move(labels), std::move(roster), false};
}

std::string Extractor::label(bool isFromMe, int64_t handleID) const
{
    if (isFromMe || isNoteToSelf)
        return "Me";
    // Groups are built without target handles, so only they get as far as the lookup by sender.
    if (!targetHandles.empty())
        return "Them";
    if (handleID < 1)
        return "Unknown sender";
    const auto found = handleLabels.find(handleID);
    return found != handleLabels.end() ? found->second : "Unknown sender";
}

std::string Extractor::knownDate(std::string_view column)
{
    // 9223372036 is the largest count of seconds that still fits as nanoseconds.
    const std::string x(column);
    // Accepts two bands, seconds and nanoseconds: 700000000 passes as seconds, 500000000000 lies
    // between them and fails, as do 0 and negative values.
    return "(" + x + " > 0 AND (" + x + " <= 9223372036 OR " + x + " >= 1000000000000))";
}

const Log& Extractor::log()
{
    static const Log extractorLog("extractor");
    return extractorLog;
}

}  // namespace ostrel
