/*
 * Completes a member's derived fields and compares members field by field, with the texts compared
 * through `textEqual`.
 */
#include "ostrelkit/conversations/Participant.h"

#include "ostrelkit/base/Text.h"

namespace ostrel {

Participant Participant::member(Participant fields)
{
    fields.handleIDs.insert(fields.handleID);
    if (fields.personKey.empty())
        fields.personKey = fields.identifier;
    return fields;
}

bool Participant::operator==(const Participant& other) const
{
    // Two absent labels are equal, an absent and a present one are not; the texts are read only
    // when both are present.
    const bool sameLabel = label.has_value() == other.label.has_value() && (!label || textEqual(*label, *other.label));
    return handleID == other.handleID && textEqual(identifier, other.identifier) && sameLabel &&
           handleIDs == other.handleIDs && textEqual(personKey, other.personKey) && isFormer == other.isFormer;
}

}  // namespace ostrel
