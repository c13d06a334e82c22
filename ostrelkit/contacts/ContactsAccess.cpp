#include "ostrelkit/contacts/ContactsAccess.h"

namespace ostrel::ContactsAccess {

std::optional<std::string> ownerName()
{
    // vCard (RFC 2426, RFC 6350) has no property that marks a card as the owner's, and
    // guessing one from a name or number would name a stranger as the owner.
    return std::nullopt;
}

}  // namespace ostrel::ContactsAccess
