#pragma once

// The desktop's address book as the contacts map reads it: every card of every enabled
// book, or no answer at all.

#include "ostrelkit/contacts/VCard.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class AddressBook {
public:
    // What one read found: the cards in the books' order, and which of them is the
    // owner's own when the address book says so.
    struct Reading {
        std::vector<VCard> cards;
        std::optional<std::string> ownerIdentifier;  // a card's `identifier`

        bool operator==(const Reading&) const = default;
    };

    virtual ~AddressBook() = default;

    // The cards; nothing when no address book answers, fails, or is too slow to answer.
    // Never blocks for longer than the implementation's bounded wait.
    virtual std::optional<Reading> read() const = 0;

    // An address book that never answers.
    static const AddressBook& none();
};

}  // namespace ostrel
