#pragma once

// An address book of the test's own: the reading it is given, and how often it was read.

#include "ostrelkit/contacts/AddressBook.h"

#include <atomic>
#include <mutex>

namespace ostrel::test {

class FakeAddressBook final : public AddressBook {
public:
    FakeAddressBook() = default;
    explicit FakeAddressBook(std::optional<Reading> reading) : reading_(std::move(reading)) {}

    void answer(std::optional<Reading> reading)
    {
        const std::lock_guard hold(lock_);
        reading_ = std::move(reading);
    }
    std::optional<Reading> read() const override
    {
        ++reads;
        const std::lock_guard hold(lock_);
        return reading_;
    }

    mutable std::atomic<int> reads{0};

private:
    mutable std::mutex lock_;
    std::optional<Reading> reading_;
};

// A card with a name, numbers and addresses, as an address book would give it.
inline VCard addressCard(std::string identifier, std::string given, std::string family,
                         std::vector<std::string> numbers, std::vector<std::string> addresses = {})
{
    VCard card;
    card.identifier = std::move(identifier);
    card.givenName = std::move(given);
    card.familyName = std::move(family);
    card.phoneNumbers = std::move(numbers);
    card.emailAddresses = std::move(addresses);
    return card;
}

}  // namespace ostrel::test
