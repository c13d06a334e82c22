#include "ostrelkit/contacts/ContactsMap.h"

#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/contacts/ContactsFileError.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/contacts/VCard.h"

#include <optional>

namespace ostrel::ContactsMap {
namespace {

// The working maps of one build.
struct Maps {
    std::map<std::string, std::string> names;
    std::map<std::string, ContactPhoto> avatars;
    std::map<std::string, std::string> contactIDs;
    std::set<std::string> owner;
};

std::string displayName(const VCard& card)
{
    std::string name = card.givenName;
    if (!card.familyName.empty())
        name += (name.empty() ? "" : " ") + card.familyName;
    return name.empty() ? card.organization : name;
}

// The first card recorded for a handle keeps its name and identifier; a photo is taken
// from whichever card first has one, so a later card can fill in a missing photo.
void recordKey(const std::string& key, const std::string& name, const std::string& id,
               const std::optional<ContactPhoto>& photo, Maps& maps)
{
    if (!maps.names.contains(key)) {
        maps.names[key] = name;
        maps.contactIDs[key] = id;
    }
    if (photo && !maps.avatars.contains(key))
        maps.avatars.emplace(key, *photo);
}

void record(const VCard& card, const std::optional<ContactPhoto>& photo, std::string_view region, Maps& maps)
{
    const std::string name = displayName(card);
    if (name.empty())
        return;  // nothing to call this contact by
    for (const std::string& number : card.phoneNumbers)
        if (const auto key = normalizePhone(number, region))
            recordKey(*key, name, card.identifier, photo, maps);
    for (const std::string& address : card.emailAddresses)
        recordKey(emailKey(address), name, card.identifier, photo, maps);
}

}  // namespace

ContactInfo buildContactInfo(std::span<const uint8_t> vcardData, std::string_view region)
{
    Maps maps;
    for (VCard& card : VCard::parse(vcardData)) {
        std::optional<ContactPhoto> photo;
        if (card.photo)
            photo.emplace(std::move(*card.photo));
        record(card, photo, region, maps);
    }
    return ContactInfo{std::move(maps.names), std::move(maps.avatars), std::move(maps.contactIDs), {}};
}

ContactInfo buildContactInfo(const std::filesystem::path& vcardAt, std::string_view region)
{
    return buildContactInfo(std::span<const uint8_t>(readContactsFile(vcardAt)), region);
}

ContactInfo buildContactInfo(std::string_view region, const Environment& environment)
{
    const std::filesystem::path path = contactsFilePath(environment);
    if (path.empty())
        throw ContactsError(ContactsError::Code::accessDenied);
    std::vector<uint8_t> bytes;
    try {
        bytes = readContactsFile(path);
    } catch (const ContactsFileError& error) {
        const auto reason = error.reason();
        if (reason == ContactsFileError::Reason::missing || reason == ContactsFileError::Reason::notPermitted)
            throw ContactsError(ContactsError::Code::accessDenied);
        throw;
    }
    return buildContactInfo(std::span<const uint8_t>(bytes), region);
}

bool requestAccess(const Environment& environment)
{
    return isReadableContactsFile(contactsFilePath(environment));
}

}  // namespace ostrel::ContactsMap
