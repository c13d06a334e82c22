/*
 * Keeps redactions in one ordered set per message guid, with the whole-message redaction standing
 * alone in its set. The add and remove methods maintain that form, and the lookups depend on it.
 */
#include "ostrelkit/redaction/RedactionSet.h"

namespace ostrel {

std::vector<Redaction> RedactionSet::all() const
{
    std::vector<Redaction> result;
    for (const auto& [guid, redactions] : byGuid_)
        result.insert(result.end(), redactions.begin(), redactions.end());
    return result;
}

std::vector<Redaction> RedactionSet::redactions(std::string_view guid) const
{
    const auto found = byGuid_.find(guid);
    if (found == byGuid_.end())
        return {};
    return {found->second.begin(), found->second.end()};
}

void RedactionSet::add(const Redaction& redaction)
{
    if (!redaction.range) {
        // Assigning a fresh set, not inserting, is what drops the ranges stored earlier.
        byGuid_[redaction.guid] = Redactions{redaction};
        return;
    }
    // This may create an empty entry, but then the early return cannot apply and the insert below
    // fills it.
    auto& redactions = byGuid_[redaction.guid];
    if (redactions.contains(Redaction{redaction.guid, std::nullopt}))
        return;
    redactions.insert(redaction);
}

void RedactionSet::remove(const Redaction& redaction)
{
    const auto found = byGuid_.find(redaction.guid);
    if (found == byGuid_.end())
        return;
    found->second.erase(redaction);
    // An emptied entry must go, or isEmpty and the equality of two sets would still see the guid.
    if (found->second.empty())
        byGuid_.erase(found);
}

bool RedactionSet::contains(const Redaction& redaction) const
{
    const auto found = byGuid_.find(redaction.guid);
    if (found == byGuid_.end())
        return false;
    return found->second.contains(redaction) || found->second.contains(Redaction{redaction.guid, std::nullopt});
}

}  // namespace ostrel
