#pragma once

// Contacts read into maps keyed by normalized handle (see HandleNormalizer.h): who a phone
// number or e-mail address belongs to, with the card's photo and identifier.

#include "ostrelkit/contacts/AddressBook.h"
#include "ostrelkit/contacts/ContactPhoto.h"
#include "ostrelkit/contacts/ContactsError.h"
#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/platform/Environment.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace ostrel::ContactsMap {

// Invariant: `names` and `contactIDs` have the same keys; `avatars` keys are among them.
struct ContactInfo {
    std::map<std::string, std::string> names;        // handle → display name
    std::map<std::string, ContactPhoto> avatars;     // handle → the card's photo
    std::map<std::string, std::string> contactIDs;   // handle → the card's identifier
    std::set<std::string> ownerIdentifiers;          // the owner's own handles
    std::optional<std::string> ownerName;            // the owner's card's full name

    bool operator==(const ContactInfo&) const = default;
};

// Where the user's contacts come from.
struct ContactsSources {
    // Names OSTREL_CONTACTS, the home folder and the session bus.
    std::reference_wrapper<const Environment> environment = Environment::process();
    // The contacts file the user chose; none: the default one (ContactsFile.h).
    std::optional<std::filesystem::path> file;
    std::reference_wrapper<const AddressBook> addressBook = AddressBook::none();
    // Ends the address book's read at once when asked for: the build then goes on without it.
    std::stop_token stop;
};

// The user's contacts. The file OSTREL_CONTACTS names is read alone: none there, or one
// that may not be opened, throws ContactsError (access denied). Otherwise the desktop's
// address book (when it holds any card) and the contacts file (chosen, else the default
// one) are read together,
// the address book's cards first, and the owner's handles and name come from the card the
// address book marks as the owner's. When neither answers, ContactsError; a file that is
// there but refused or unreadable throws ContactsFileError, and data without any vCard
// VCardError, unless the address book answered, which then stands alone.
ContactInfo buildContactInfo(std::string_view region, const ContactsSources& sources);

// The same with the process's desktop address book on the session bus `environment` names.
ContactInfo buildContactInfo(std::string_view region, const Environment& environment);

// Reads the vCard file at `vcardAt`; throws ContactsFileError or VCardError.
ContactInfo buildContactInfo(const std::filesystem::path& vcardAt, std::string_view region);

// Builds from vCard data; throws VCardError. A vCard file marks no owner, so
// `ownerIdentifiers` stays empty.
ContactInfo buildContactInfo(std::span<const uint8_t> vcardData, std::string_view region);

// Whether the contacts file may be read: it exists and opens as a regular file. (The
// desktop's address book is asked only by a build.)
bool requestAccess(const Environment& environment);

}  // namespace ostrel::ContactsMap
