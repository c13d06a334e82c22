/*
 * Turns a start-up phase into one line of text, adding the count, problems or message for the
 * kinds that carry one.
 */
#include "app/model/ModelPhase.h"

namespace ostrel {

std::string ModelPhase::text() const
{
    switch (kind) {
    case Kind::checking: return "checking";
    case Kind::needsAccess: return "needsAccess";
    case Kind::loadingConversations: return "loadingConversations";
    case Kind::ready: return "ready";
    case Kind::noDatabase: return "noDatabase";
    case Kind::empty: return "empty";
    case Kind::downloading: return "downloading(" + std::to_string(messageCount) + ")";
    case Kind::unsupported: {
        std::string joined;
        // The separator goes in only once some text is there: two problems read "unsupported(a,
        // b)", and an empty list reads "unsupported()".
        for (const SchemaProblem& problem : problems)
            joined += (joined.empty() ? "" : ", ") + problem.description();
        return "unsupported(" + joined + ")";
    }
    case Kind::failed: return "failed(" + message + ")";
    }
    return "checking";
}

}  // namespace ostrel
