#include "ostrelkit/conversations/Participant.h"

#include "ostrelkit/base/Text.h"

namespace ostrel {

Participant::Participant(int64_t handleID, std::string identifier, std::optional<std::string> label,
                         std::set<int64_t> handleIDs, bool isFormer)
    : handleID(handleID), identifier(std::move(identifier)), label(std::move(label)),
      handleIDs(std::move(handleIDs)), isFormer(isFormer)
{
    this->handleIDs.insert(handleID);
    personKey = this->identifier;
}

Participant Participant::withPersonKey(int64_t handleID, std::string identifier, std::optional<std::string> label,
                                       std::set<int64_t> handleIDs, std::string personKey, bool isFormer)
{
    Participant participant(handleID, std::move(identifier), std::move(label), std::move(handleIDs), isFormer);
    participant.personKey = std::move(personKey);
    return participant;
}

bool Participant::operator==(const Participant& other) const
{
    const bool sameLabel = label.has_value() == other.label.has_value() && (!label || textEqual(*label, *other.label));
    return handleID == other.handleID && textEqual(identifier, other.identifier) && sameLabel &&
           handleIDs == other.handleIDs && textEqual(personKey, other.personKey) && isFormer == other.isFormer;
}

}  // namespace ostrel
