#pragma once

// An address book of the test's own: the reading it is given, how often it was read, and,
// when held, a service that has its name but does not answer until the test lets it.

#include "ostrelkit/contacts/AddressBook.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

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
    // From now on a read waits, until release() or its stop, before it answers.
    void hold()
    {
        const std::lock_guard held(lock_);
        held_ = true;
    }
    void release()
    {
        {
            const std::lock_guard held(lock_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // The reads waiting now.
    int waiting() const
    {
        const std::lock_guard held(lock_);
        return waiting_;
    }

    std::optional<Reading> read(std::stop_token stop) const override
    {
        ++reads;
        std::unique_lock held(lock_);
        if (held_) {
            ++waiting_;
            changed_.wait(held, stop, [this] { return !held_; });
            --waiting_;
            if (stop.stop_requested()) {
                ++stopped;
                return std::nullopt;
            }
        }
        return reading_;
    }

    mutable std::atomic<int> reads{0};
    mutable std::atomic<int> stopped{0};  // reads ended by their stop while held

private:
    mutable std::mutex lock_;
    mutable std::condition_variable_any changed_;
    bool held_ = false;
    mutable int waiting_ = 0;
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
