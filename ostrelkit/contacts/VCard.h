#pragma once

// One contact card of a vCard file (versions 2.1, 3.0 and 4.0), with the fields the
// contact list uses. Texts are UTF-8 with escapes and encodings undone.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

struct VCard {
    // UID, else X-ABUID (older Address Book exports); else derived from the card's own
    // lines, so it stays the same while that card is unchanged.
    std::string identifier;
    std::string givenName;     // N, second component; FN when the card has no N at all
    std::string familyName;    // N, first component
    std::string organization;  // ORG, first component
    std::string formattedName; // FN
    std::vector<std::string> phoneNumbers;    // TEL values as written
    std::vector<std::string> emailAddresses;  // non-empty EMAIL values as written
    std::optional<std::vector<uint8_t>> photo;  // the first PHOTO that carries image data

    bool operator==(const VCard&) const = default;

    // Every card of the data in file order. Malformed lines are skipped; a last card
    // without END:VCARD is kept. Throws VCardError when the data is not empty yet holds no
    // BEGIN:VCARD line. Work and memory are linear in the size of the data.
    static std::vector<VCard> parse(std::span<const uint8_t> data);
};

}  // namespace ostrel
