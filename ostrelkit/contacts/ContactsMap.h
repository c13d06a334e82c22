#pragma once

// Contacts read into maps keyed by normalized handle (see HandleNormalizer.h): who a phone
// number or e-mail address belongs to, with the card's photo and identifier.

#include "ostrelkit/contacts/ContactPhoto.h"
#include "ostrelkit/contacts/ContactsError.h"
#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/platform/Environment.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace ostrel::ContactsMap {

// Invariant: `names` and `contactIDs` have the same keys; `avatars` keys are among them.
struct ContactInfo {
    std::map<std::string, std::string> names;        // handle → display name
    std::map<std::string, ContactPhoto> avatars;     // handle → the card's photo
    std::map<std::string, std::string> contactIDs;   // handle → the card's identifier
    std::set<std::string> ownerIdentifiers;          // the owner's own handles

    bool operator==(const ContactInfo&) const = default;
};

// Reads the contacts file of ContactsFile.h that `environment` names. No file there, or one that may not be opened,
// throws ContactsError (access denied); a file that is refused or unreadable throws
// ContactsFileError; data without any vCard throws VCardError.
ContactInfo buildContactInfo(std::string_view region, const Environment& environment);

// Reads the vCard file at `vcardAt`; throws ContactsFileError or VCardError.
ContactInfo buildContactInfo(const std::filesystem::path& vcardAt, std::string_view region);

// Builds from vCard data; throws VCardError. A vCard file marks no owner, so
// `ownerIdentifiers` stays empty.
ContactInfo buildContactInfo(std::span<const uint8_t> vcardData, std::string_view region);

// Whether contacts may be read: the contacts file exists and opens as a regular file.
bool requestAccess(const Environment& environment);

}  // namespace ostrel::ContactsMap
