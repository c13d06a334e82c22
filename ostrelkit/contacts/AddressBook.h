#pragma once

// The desktop's address book as the contacts map reads it: every card of every enabled
// book, or no answer at all.

#include "ostrelkit/contacts/VCard.h"

#include <optional>
#include <stop_token>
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

    // The cards; nothing when no address book answers, fails, is too slow to answer, or
    // `stop` is asked for, which ends a read under way at once. The read runs on the
    // calling thread and leaves nothing running behind it; it never blocks for longer than
    // the implementation's bounded wait, so callers run it where a wait costs nobody.
    virtual std::optional<Reading> read(std::stop_token stop) const = 0;

    // An address book that never answers.
    static const AddressBook& none();
};

// The answer an address book gave earlier, given again at once: what a list is built with
// while the book itself is asked in the background.
class AnsweredAddressBook final : public AddressBook {
public:
    explicit AnsweredAddressBook(Reading reading) : reading_(std::move(reading)) {}

    std::optional<Reading> read(std::stop_token) const override { return reading_; }
    const Reading& reading() const { return reading_; }

private:
    Reading reading_;
};

}  // namespace ostrel
