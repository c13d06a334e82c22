#pragma once

// The people of a sample history: names, their phone numbers and e-mail addresses in
// the many forms real handles and address books use, and which of them the address
// book knows.

#include "tools/sampledb/Random.h"
#include "tools/sampledb/VCard.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel::sample {

struct Person {
    int index = 0;
    std::string givenName;
    std::string familyName;
    std::optional<std::string> phone;         // as the handle stores it
    std::optional<std::string> phoneUncanonicalized;
    std::optional<std::string> phoneInContacts;
    std::optional<std::string> email;         // as the handle stores it (lower case)
    std::optional<std::string> emailInContacts;
    bool phoneOnSms = false;                  // also writes from the phone over SMS
    bool emailChat = false;                   // also has a chat on the e-mail handle
    std::optional<std::string> personCentricId;  // shared by the phone and e-mail handles
    bool inContacts = true;
    std::optional<std::string> organization;
    bool hasPhoto = false;

    std::string displayName() const { return givenName + " " + familyName; }
};

std::vector<Person> makePeople(int count, Rng& rng);

// The cards of the people the address book knows, plus a couple who never wrote.
std::vector<ContactCard> contactCards(const std::vector<Person>& people, Rng& rng);

// A new random identifier in the 8-4-4-4-12 upper-case hex form.
std::string uuid(Rng& rng);

}  // namespace ostrel::sample
