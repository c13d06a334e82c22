#pragma once

// The owner's name from the owner's own card, which a vCard file cannot name.

#include <optional>
#include <string>

namespace ostrel::ContactsAccess {

// The owner's full name from the owner's own card. A vCard file does not say which card is
// the owner's, so on Linux there is none and this gives nothing.
std::optional<std::string> ownerName();

}  // namespace ostrel::ContactsAccess
