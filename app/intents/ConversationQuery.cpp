/*
 * Turns conversations into the id and name pairs that the command line works with. Each lookup
 * picks from the list it is given and passes its finds through entity(), so that one conversation
 * has the same name in all of them. Nothing is kept between calls.
 */
#include "app/intents/ConversationQuery.h"

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationSearch.h"

#include <algorithm>
#include <set>

namespace ostrel {

std::string ConversationQuery::shownName(const Conversation& conversation)
{
    // The group test comes first, so a group gets its composed name even if it is marked as a
    // contact too.
    if (conversation.isGroup)
        return ConversationLoader::composedGroupName(conversation);
    if (conversation.isContact)
        return conversation.displayName;
    return ConversationLoader::prettyNumber(conversation.displayName);
}

ConversationEntity ConversationQuery::entity(const Conversation& conversation)
{
    return {conversation.id, shownName(conversation)};
}

std::vector<ConversationEntity> ConversationQuery::entitiesFor(const std::vector<std::string>& ids,
                                                               const std::vector<Conversation>& conversations)
{
    const std::set<std::string, std::less<>> wanted(ids.begin(), ids.end());
    std::set<std::string, std::less<>> taken;
    std::vector<ConversationEntity> found;
    // Walking the list rather than the ids is what gives list order. With ids b, a, b and a list
    // a, b, a the result is a, b: the second insert of "a" reports false.
    for (const Conversation& conversation : conversations)
        if (wanted.contains(conversation.id) && taken.insert(conversation.id).second)
            found.push_back(entity(conversation));
    return found;
}

std::vector<ConversationEntity> ConversationQuery::matching(std::string_view text,
                                                            const std::vector<Conversation>& conversations)
{
    // Without a content index only names, participants and handles can match.
    const std::vector<ConversationSearch::Hit> hits = ConversationSearch::run(text, conversations, ConversationSearch::Index{});
    std::vector<ConversationEntity> found;
    found.reserve(hits.size());
    for (const ConversationSearch::Hit& hit : hits)
        found.push_back(entity(hit.conversation));
    return found;
}

std::vector<ConversationEntity> ConversationQuery::suggested(const std::vector<Conversation>& conversations)
{
    std::vector<ConversationEntity> found;
    // Keeps the loop within a list shorter than the limit; an empty list gives an empty result.
    const size_t count = std::min(conversations.size(), suggestedCount);
    found.reserve(count);
    for (size_t i = 0; i < count; ++i)
        found.push_back(entity(conversations[i]));
    return found;
}

}  // namespace ostrel
